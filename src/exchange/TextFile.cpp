#include "exchange/TextFile.h"

#include "model/TW_Error.h"

#include <QFileInfo>

#include <array>
#include <cstring>

namespace {

constexpr qsizetype BlockSize = 1 << 18;

constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

}  // namespace

std::unique_ptr<TextFile> TextFile::OpenTextFile(const QString& path) {
    auto file = std::make_unique<QFile>(path);
    QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        throw TW_Error(TW_Error::FileNotFound, QString(), QStringLiteral("File not found: ") + path);
    }
    if (info.isDir()) {
        throw TW_Error(TW_Error::PathFileAccess, QString(),
                       QStringLiteral("Path/File access error: ") + path + QStringLiteral(" is a folder"));
    }
    if (!file->open(QIODevice::ReadOnly)) {
        throw TW_Error(TW_Error::PathFileAccess, QString(),
                       QStringLiteral("Path/File access error: cannot open ") + path +
                           QStringLiteral(" (") + file->errorString() + QStringLiteral(")"));
    }
    return std::unique_ptr<TextFile>(new TextFile(std::move(file)));
}

TextFile::TextFile(std::unique_ptr<QFile> file) : m_file(std::move(file)), m_buffer(BlockSize) {}

bool TextFile::fill() {
    if (m_eof) return false;
    if (m_begin > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, static_cast<size_t>(m_end - m_begin));
        m_end -= m_begin;
        m_begin = 0;
    }
    if (m_end == static_cast<qsizetype>(m_buffer.size())) m_buffer.resize(m_buffer.size() * 2);
    const qint64 got = m_file->read(m_buffer.data() + m_end, static_cast<qint64>(m_buffer.size()) - m_end);
    if (got < 0) {
        throw TW_Error(TW_Error::PathFileAccess, QString(),
                       QStringLiteral("Error reading ") + m_file->fileName() + QStringLiteral(": ") +
                           m_file->errorString());
    }
    if (got == 0) {
        m_eof = true;
        return false;
    }
    m_end += got;
    return true;
}

bool TextFile::AtEndOfStream() {
    if (m_begin < m_end) return false;
    return !fill();
}

QString TextFile::ReadLine() {
    if (AtEndOfStream()) {
        throw TW_Error(TW_Error::InputPastEndOfFile, QString(),
                       QStringLiteral("Input past end of file: line %1 is missing").arg(m_line + 1));
    }
    qsizetype scanned = 0;  // bytes after m_begin already known to hold no LF
    qsizetype stop = -1;
    for (;;) {
        const char* from = m_buffer.data() + m_begin + scanned;
        const void* nl = std::memchr(from, '\n', static_cast<size_t>(m_end - m_begin - scanned));
        if (nl != nullptr) {
            stop = static_cast<const char*>(nl) - m_buffer.data();
            break;
        }
        scanned = m_end - m_begin;
        if (!fill()) break;  // last line without a terminator
    }
    qsizetype contentEnd = stop < 0 ? m_end : stop;
    if (stop >= 0 && contentEnd > m_begin && m_buffer[static_cast<size_t>(contentEnd - 1)] == '\r') {
        --contentEnd;
    }
    QString line = DecodeWindows1252(m_buffer.data() + m_begin, contentEnd - m_begin);
    m_begin = stop < 0 ? m_end : stop + 1;
    ++m_line;
    return line;
}

QString TextFile::DecodeWindows1252(const char* bytes, qsizetype size) {
    QString text(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char c = in[i];
        out[i] = (c & 0xE0) == 0x80 ? HighControls[c - 0x80] : char16_t(c);
    }
    return text;
}

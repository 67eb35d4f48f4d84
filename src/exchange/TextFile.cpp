#include "exchange/TextFile.h"

#include "model/TW_Error.h"
#include "model/Windows1252.h"

#include <QFileInfo>

#include <array>
#include <cstring>

namespace {

constexpr qsizetype BlockSize = 1 << 18;

}  // namespace

std::unique_ptr<TextFile> TextFile::OpenTextFile(const QString& path) {
    auto file = std::make_unique<QFile>(path);
    QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        throw TW_Error(TW_Error::FileNotFound, QString(),
                       QStringLiteral("File not found: ") + path);
    }
    if (info.isDir()) {
        throw TW_Error(
            TW_Error::PathFileAccess, QString(),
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
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin,
                     static_cast<size_t>(m_end - m_begin));
        m_end -= m_begin;
        m_begin = 0;
    }
    if (m_end == static_cast<qsizetype>(m_buffer.size())) m_buffer.resize(m_buffer.size() * 2);
    const qint64 got =
        m_file->read(m_buffer.data() + m_end, static_cast<qint64>(m_buffer.size()) - m_end);
    if (got < 0) {
        throw TW_Error(TW_Error::PathFileAccess, QString(),
                       QStringLiteral("Error reading ") + m_file->fileName() +
                           QStringLiteral(": ") + m_file->errorString());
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

QByteArrayView TextFile::ReadLineBytes() {
    if (AtEndOfStream()) {
        throw TW_Error(
            TW_Error::InputPastEndOfFile, QString(),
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
    if (stop >= 0 && contentEnd > m_begin &&
        m_buffer[static_cast<size_t>(contentEnd - 1)] == '\r') {
        --contentEnd;
    }
    const QByteArrayView line(m_buffer.data() + m_begin, contentEnd - m_begin);
    m_begin = stop < 0 ? m_end : stop + 1;
    ++m_line;
    return line;
}

QString TextFile::ReadLine() {
    const QByteArrayView bytes = ReadLineBytes();
    return Windows1252::Decode(bytes.data(), bytes.size());
}

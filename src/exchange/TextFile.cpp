// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/TextFile.h"

#include "model/SmallFile.h"
#include "model/TW_Error.h"
#include "model/Windows1252.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// These limits are shared by the whole process. Each TextFile copies them when it is built, so
// SetLimits affects only files opened afterwards.
qsizetype g_blockSize = TextFile::DefaultBlockSize;
qsizetype g_maxLineLength = TextFile::DefaultMaxLineLength;

[[noreturn]] void AccessError(const QString& path, const QString& why) {
    throw TW_Error(TW_Error::PathFileAccess, QString(),
                   QStringLiteral("Path/File access error: ") + path + u' ' + why);
}

}  // namespace

void TextFile::SetLimits(qsizetype blockSize, qsizetype maxLineLength) {
    // Clamping at 1 keeps the buffer and every read request above zero bytes.
    g_blockSize = std::max<qsizetype>(blockSize, 1);
    g_maxLineLength = std::max<qsizetype>(maxLineLength, 1);
}

std::unique_ptr<TextFile> TextFile::OpenTextFile(const QString& path) {
    if (path.isEmpty()) {
        throw TW_Error(TW_Error::FileNotFound, QString(), QStringLiteral("File not found: "));
    }
    // Opened without blocking, then examined through the same descriptor: a
    // FIFO would otherwise wait for a writer, and a check by name before the
    // open could be raced by a rename.
    const QByteArray name = QFile::encodeName(path);
    // O_NOCTTY stops a terminal device from becoming the controlling terminal, and O_CLOEXEC keeps
    // the descriptor out of child processes.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            throw TW_Error(TW_Error::FileNotFound, QString(),
                           QStringLiteral("File not found: ") + path);
        }
        if (error == EACCES || error == EPERM) {
            throw TW_Error(TW_Error::PermissionDenied, QString(),
                           QStringLiteral("Permission denied: ") + path);
        }
        // A socket cannot be opened at all; say what it is rather than ENXIO.
        struct stat named {};
        // This stat by name only chooses the wording of the message; the open has already failed.
        if (::stat(name.constData(), &named) == 0 && !S_ISREG(named.st_mode)) {
            AccessError(path, SmallFile::KindOfSpecialFile(named.st_mode));
        }
        AccessError(path, QStringLiteral("(%1)").arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const QString why = S_ISREG(info.st_mode) ? QStringLiteral("cannot be examined")
                                                  : SmallFile::KindOfSpecialFile(info.st_mode);
        ::close(fd);
        AccessError(path, why);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Blocking is restored once the descriptor is known to name a regular file, so later reads
    // behave normally.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        AccessError(path, QStringLiteral("(%1)").arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    auto file = std::make_unique<QFile>();
    // Unbuffered because TextFile keeps its own buffer. With AutoCloseHandle the QFile owns the
    // descriptor once open succeeds, which is why it is closed by hand only on failure.
    if (!file->open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered,
                    QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        AccessError(path, QStringLiteral("(") + file->errorString() + u')');
    }
    return std::unique_ptr<TextFile>(
        new TextFile(std::move(file), path, static_cast<qint64>(info.st_size), info.st_mtim));
}

// The buffer starts at the block size, or at the longest line plus three bytes if that is smaller,
// and grows in Fill.
TextFile::TextFile(std::unique_ptr<QFile> file, QString path, qint64 size, const timespec& modified)
    : m_file(std::move(file)),
      m_path(std::move(path)),
      m_buffer(static_cast<std::size_t>(std::min(g_blockSize, g_maxLineLength + 3))),
      m_size(size),
      m_modified(modified),
      m_blockSize(g_blockSize),
      m_maxLineLength(g_maxLineLength) {}

void TextFile::ConfirmUnchanged() const {
    struct stat now {};
    if (::fstat(m_file->handle(), &now) != 0) {
        AccessError(m_path,
                    QStringLiteral("(%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    // The size and modification time are compared with those taken at open, so any change made
    // during a read is rejected.
    if (static_cast<qint64>(now.st_size) != m_size || now.st_mtim.tv_sec != m_modified.tv_sec ||
        now.st_mtim.tv_nsec != m_modified.tv_nsec) {
        AccessError(m_path, QStringLiteral("changed while it was read; nothing was taken from it"));
    }
}

// Clamped at zero in case more bytes were read than the size recorded at open.
qint64 TextFile::RemainingBytes() const { return std::max<qint64>(m_size - m_consumed, 0); }

void TextFile::LineTooLong() const {
    // m_line counts the lines already returned, so the line being read is m_line + 1.
    throw TW_Error(TW_Error::OutOfStringSpace, QString(),
                   QStringLiteral("Out of string space: line %1 is longer than %2 bytes")
                       .arg(m_line + 1)
                       .arg(m_maxLineLength));
}

bool TextFile::Fill() {
    if (m_eof) return false;
    // Unread bytes are moved to the front so the read below appends after them.
    if (m_begin > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin,
                     static_cast<size_t>(m_end - m_begin));
        m_end -= m_begin;
        m_begin = 0;
    }
    const auto size = static_cast<qsizetype>(m_buffer.size());
    // The buffer grows only when it is full. With a longest line of 100 (so most is 103), a buffer
    // of 32 goes straight to 103 rather than to 64, because 64 doubled would pass 103.
    if (m_end == size) {
        // Room for the longest line, two CRs and one byte that proves it too long;
        // the last step goes straight to that size rather than doubling past it.
        const qsizetype most = m_maxLineLength + 3;
        qsizetype grown = std::min(size * 2, most);
        if (grown * 2 > most) grown = most;
        m_buffer.resize(static_cast<std::size_t>(grown));
    }
    const qsizetype room = static_cast<qsizetype>(m_buffer.size()) - m_end;
    // Each read asks for no more than the block size, even when the buffer has more room.
    const qint64 got = m_file->read(m_buffer.data() + m_end, std::min(room, m_blockSize));
    if (got < 0) {
        throw TW_Error(TW_Error::PathFileAccess, QString(),
                       QStringLiteral("Error reading ") + m_path + QStringLiteral(": ") +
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
    // The buffer is refilled only when it holds no unread bytes.
    if (m_begin < m_end) return false;
    return !Fill();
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
        // Only the bytes not yet searched are scanned, so each refill costs a search of just the
        // new bytes.
        const void* nl = std::memchr(from, '\n', static_cast<size_t>(m_end - m_begin - scanned));
        if (nl != nullptr) {
            stop = static_cast<const char*>(nl) - m_buffer.data();
            break;
        }
        scanned = m_end - m_begin;
        // With no LF in more than the limit plus two bytes, the content is too long even if two of
        // those bytes were trailing CRs.
        if (scanned > m_maxLineLength + 2) LineTooLong();
        if (!Fill()) break;  // last line without a terminator
    }
    const qsizetype lineEnd = stop < 0 ? m_end : stop;
    qsizetype contentEnd = lineEnd;
    // Every trailing CR is removed, so a line ending in CR CR LF reads the same as one ending in
    // LF.
    while (contentEnd > m_begin && m_buffer[static_cast<size_t>(contentEnd - 1)] == '\r') {
        --contentEnd;
    }
    if (contentEnd - m_begin > m_maxLineLength) LineTooLong();
    // The view points into m_buffer, so it stays valid only until the next read moves or grows the
    // buffer.
    const QByteArrayView line(m_buffer.data() + m_begin, contentEnd - m_begin);
    const qsizetype next = stop < 0 ? m_end : stop + 1;
    // The consumed count includes the CRs and the LF, and matches the file's byte size once the
    // whole file has been read.
    m_consumed += next - m_begin;
    m_begin = next;
    ++m_line;
    return line;
}

QString TextFile::ReadLine() {
    const QByteArrayView bytes = ReadLineBytes();
    // Bytes are decoded as Windows-1252, the encoding ExchangeWriter writes.
    return Windows1252::Decode(bytes.data(), bytes.size());
}

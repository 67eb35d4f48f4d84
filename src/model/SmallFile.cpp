// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SmallFile.h"

#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Closes the descriptor on every return from Read; the int lives on the heap because unique_ptr
// holds a pointer.
struct Closer {
    void operator()(const int* fd) const {
        ::close(*fd);
        delete fd;
    }
};
using Descriptor = std::unique_ptr<int, Closer>;

SmallFile::Result Refused(const QString& problem) {
    return {.outcome = SmallFile::Outcome::Refused, .bytes = {}, .problem = problem};
}

QString TooLarge() {
    // MaxBytes is 1 << 20, so this reads "it is larger than 1 MiB".
    return QStringLiteral("it is larger than %1 MiB").arg(SmallFile::MaxBytes >> 20);
}

}  // namespace

QString SmallFile::KindOfSpecialFile(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("is a folder");
    if (S_ISFIFO(mode)) return QStringLiteral("is a FIFO (named pipe), not a file");
    if (S_ISSOCK(mode)) return QStringLiteral("is a socket, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("is a device, not a file");
    return QStringLiteral("is not a regular file");
}

SmallFile::Result SmallFile::Read(const QString& path, int silenceMs) {
    // Opened without blocking, so a FIFO nobody writes does not hold the
    // open; then judged through the same descriptor, which no rename can swap.
    const QByteArray name = QFile::encodeName(path);
    // O_NOCTTY keeps a terminal opened here from becoming the controlling one; O_CLOEXEC keeps the
    // descriptor out of child processes.
    const int opened = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0) {
        const int error = errno;
        // A missing file, or a path through something that is not a folder, is Missing rather than
        // Refused, so a caller can tell absence from refusal.
        if (error == ENOENT || error == ENOTDIR) {
            return {.outcome = Outcome::Missing, .bytes = {}, .problem = SystemReason(error)};
        }
        struct stat named {};
        // For other failures, such as opening a socket, the path is named by its kind when stat
        // can tell it.
        if (::stat(name.constData(), &named) == 0 && !S_ISREG(named.st_mode))
            return Refused(QStringLiteral("it ") + KindOfSpecialFile(named.st_mode));
        return Refused(SystemReason(error));
    }
    const Descriptor fd(new int(opened));
    struct stat info {};
    if (::fstat(*fd, &info) != 0) return Refused(SystemReason(errno));
    const bool pipe = S_ISFIFO(info.st_mode);
    if (!pipe && !S_ISREG(info.st_mode))
        return Refused(QStringLiteral("it ") + KindOfSpecialFile(info.st_mode));
    // A regular file's size is known before reading; a pipe's is not, so it is counted as it
    // comes.
    if (!pipe && info.st_size > MaxBytes) return Refused(TooLarge());

    QByteArray bytes;
    char block[65536];
    for (;;) {
        if (pipe) {
            pollfd wanted{*fd, POLLIN, 0};
            // Waits up to silenceMs for data; a signal breaks the wait, which then starts again in
            // full.
            const int ready = ::poll(&wanted, 1, silenceMs);
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) return Refused(SystemReason(errno));
            if (ready == 0) {
                // A silenceMs of 30000 reads "30 seconds", 1500 reads "1.5 seconds".
                return Refused(QStringLiteral("nothing came through it for %1 seconds")
                                   .arg(silenceMs / 1000.0));
            }
        }
        const ssize_t got = ::read(*fd, block, sizeof block);
        // EAGAIN comes from the non-blocking open when nothing is ready yet; the loop tries again,
        // for a pipe after another poll.
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got < 0) return Refused(SystemReason(errno));
        if (got == 0) break;
        // Checked on every block as well, so a file that grew after fstat, or a long pipe, stops
        // at MaxBytes.
        if (bytes.size() + got > MaxBytes) return Refused(TooLarge());
        bytes.append(block, got);
    }
    return {.outcome = Outcome::Read, .bytes = bytes, .problem = {}};
}

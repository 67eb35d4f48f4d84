// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/WholeFile.h"

#include "model/PendingRemovals.h"
#include "model/TW_Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int MostLinks = 40;

QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

QString FolderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0) return QStringLiteral(".");
    if (slash == 0) return QStringLiteral("/");
    return path.left(slash);
}

QString KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("a folder");
    if (S_ISFIFO(mode)) return QStringLiteral("a FIFO");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("a device");
    return QStringLiteral("not a regular file");
}

// Writes all of bytes to fd, as many writes as it takes; errno on failure.
bool WriteAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, std::size_t(size));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace

void WholeFile::Keep(const QString& path, const QString& what) {
    struct stat info {};
    if (path.isEmpty() || ::stat(Native(path).constData(), &info) != 0) return;
    m_kept.push_back({info.st_dev, info.st_ino, what});
}

void WholeFile::Fail(const QString& path, const QString& reason) const {
    throw TW_Error(
        TW_Error::PathFileAccess, m_source,
        QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(path), reason));
}

void WholeFile::FailOnStandardOutput(int error) const {
    throw TW_Error(TW_Error::PathFileAccess, m_source,
                   QStringLiteral("Cannot write to standard output: %1").arg(Reason(error)));
}

void WholeFile::FailErrno(const QString& path, int error) const { Fail(path, Reason(error)); }

QString WholeFile::Check(const QString& path) const {
    if (path.isEmpty()) Fail(path, Reason(ENOENT));
    QString target = path;
    struct stat info {};
    for (int hops = 0;; ++hops) {
        if (::lstat(Native(target).constData(), &info) != 0) {
            if (errno != ENOENT) FailErrno(path, errno);
            // Nothing there yet: the file is made, in a folder that must exist.
            struct stat folder {};
            if (::stat(Native(FolderOf(target)).constData(), &folder) != 0) FailErrno(path, errno);
            if (!S_ISDIR(folder.st_mode)) FailErrno(path, ENOTDIR);
            return target;
        }
        if (!S_ISLNK(info.st_mode)) break;
        if (hops == MostLinks) FailErrno(path, ELOOP);
        // A link in a sticky folder anyone may write to is followed only when
        // its owner is the user or the folder's owner: another user may have
        // planted it there to point at the user's own files.
        struct stat folder {};
        if (::stat(Native(FolderOf(target)).constData(), &folder) != 0) FailErrno(path, errno);
        if ((folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH) &&
            info.st_uid != ::geteuid() && info.st_uid != folder.st_uid) {
            Fail(path, QStringLiteral("it is a link another user owns in the shared folder "
                                      "\"%1\"; it was not followed")
                           .arg(QDir::toNativeSeparators(FolderOf(target))));
        }
        QByteArray link(PATH_MAX, '\0');
        const ssize_t length =
            ::readlink(Native(target).constData(), link.data(), std::size_t(link.size()));
        if (length < 0) FailErrno(path, errno);
        const QString named = QFile::decodeName(link.left(length));
        target = named.startsWith(u'/') ? named : FolderOf(target) + u'/' + named;
    }
    if (!S_ISREG(info.st_mode)) {
        Fail(path, QStringLiteral("it is %1, not a regular file; it was left unchanged")
                       .arg(KindOf(info.st_mode)));
    }
    for (const Kept& kept : m_kept) {
        if (kept.device == info.st_dev && kept.inode == info.st_ino)
            Fail(path, QStringLiteral("it is %1; it was left unchanged").arg(kept.what));
    }
    return target;
}

void WholeFile::Write(const QString& path, const QByteArray& bytes) const {
    const QString target = Check(path);
    const QByteArray nativeTarget = Native(target);
    struct stat existing {};
    const bool replaces = ::stat(nativeTarget.constData(), &existing) == 0;

    const QString name = target.mid(target.lastIndexOf(u'/') + 1);
    QByteArray temporary = Native(FolderOf(target) + QStringLiteral("/.") + name) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) FailErrno(path, errno);
    const PendingRemovals::Scope pending(QFile::decodeName(temporary));
    auto abandon = [&](int error) {
        ::unlink(temporary.constData());
        FailErrno(path, error);
    };

    // The replaced file keeps its mode; a new one gets what the umask allows.
    mode_t mode = 0;
    if (replaces) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) {
        const int error = errno;
        ::close(fd);
        abandon(error);
    }
    // Root replacing another user's file leaves it theirs.
    if (replaces && ::geteuid() == 0) (void)::fchown(fd, existing.st_uid, existing.st_gid);

    if (!WriteAll(fd, bytes.constData(), bytes.size()) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        abandon(error);
    }
    if (::close(fd) != 0) abandon(errno);
    if (::rename(temporary.constData(), nativeTarget.constData()) != 0) abandon(errno);
    // The rename itself reaches the disk with the folder.
    const int folder =
        ::open(Native(FolderOf(target)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

void WholeFile::WriteStandardOutput(const QByteArray& bytes) const {
    if (!WriteAll(STDOUT_FILENO, bytes.constData(), bytes.size())) FailOnStandardOutput(errno);
    // A file or a device behind the redirect may fail only at its flush.
    struct stat info {};
    if (::fstat(STDOUT_FILENO, &info) == 0 && S_ISREG(info.st_mode) &&
        ::fsync(STDOUT_FILENO) != 0 && errno != EINVAL && errno != EROFS) {
        FailOnStandardOutput(errno);
    }
}

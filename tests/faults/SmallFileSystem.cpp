// SPDX-License-Identifier: GPL-3.0-or-later
#include "SmallFileSystem.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <unistd.h>

// Each failure keeps its reason and leaves m_mounted false, so the destructor unmounts only what
// this object mounted.
SmallFileSystem::SmallFileSystem(const QString& folder, qint64 bytes) : m_folder(folder) {
    if (geteuid() != 0) {
        m_reason = QStringLiteral("mounting a small tmpfs needs root");
        return;
    }
    if (!QDir().mkpath(folder)) {
        m_reason = QStringLiteral("cannot make the mount folder");
        return;
    }
    // For 65536 bytes this gives "size=65536,mode=0700".
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
              options.constData()) != 0) {
        m_reason = QStringLiteral("cannot mount a tmpfs here: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallFileSystem::~SmallFileSystem() {
    // A detached unmount also goes through while files on it are still open.
    if (m_mounted) umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool SmallFileSystem::Fill(const QString& path, qint64 room) {
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    // Unbuffered 4096-byte writes go on until one comes back short, which is taken as the file
    // system being full.
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    const qint64 size = filler.size();
    filler.close();
    // Filled to 1048576 bytes with room 8192, the file is cut to 1040384. A file no larger than
    // room, or a failed resize, gives false.
    return size > room && QFile::resize(path, size - room);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A small tmpfs mounted on a folder for as long as the object lives, so that a
// test can fill a real file system. Mounting needs root; Reason() says why
// there is none.
class SmallFileSystem {
public:
    SmallFileSystem(const QString& folder, qint64 bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return m_mounted; }
    const QString& Reason() const { return m_reason; }

    // Fills the file system with the file at path, then frees room bytes of it.
    // Returns false when the file system did not fill.
    static bool Fill(const QString& path, qint64 room);

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_reason;
};

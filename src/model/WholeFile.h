// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <vector>

// Where the programs' output may go, and writing it there whole or not at all.
//
// A target is written as a new file beside it that is renamed over it once
// every byte has reached the disk, so a failure at any step (a full disk, a
// file-size limit, an I/O error at the flush) leaves the previous file as it
// was and no temporary file behind. What may be replaced is a regular file or
// nothing: a device, FIFO, socket or folder is refused, a link is followed as
// the kernel's protected_symlinks rule follows it (and stays a link), and the
// files the run reads (the library, an input file) are never the target,
// whatever path names them. Every failure is one TW_Error of the given source
// naming the file and the system's reason.
class WholeFile {
public:
    explicit WholeFile(QString source) : m_source(std::move(source)) {}

    // "-", standard output, where a command takes it.
    static bool IsStandardOutput(const QString& path) { return path == u"-"; }

    // A file the target must not be: what names it in a refusal ("the
    // library"). A path that does not exist keeps nothing.
    void Keep(const QString& path, const QString& what);

    // Throws TW_Error when path may not be written; otherwise returns the
    // file that will be replaced or made (the link's target for a link).
    QString Check(const QString& path) const;

    // Checks path and replaces it with bytes.
    void Write(const QString& path, const QByteArray& bytes) const;

    // Writes bytes to standard output, every write checked.
    void WriteStandardOutput(const QByteArray& bytes) const;

private:
    struct Kept {
        dev_t device;
        ino_t inode;
        QString what;
    };

    [[noreturn]] void Fail(const QString& path, const QString& reason) const;
    [[noreturn]] void FailErrno(const QString& path, int error) const;
    [[noreturn]] void FailOnStandardOutput(int error) const;

    QString m_source;
    std::vector<Kept> m_kept;
};

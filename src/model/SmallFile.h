// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

// A small file read whole: a school list, a settings file, the paper setting.
// Only a regular file or a pipe is read, so `--schools <(…)` works while a
// device or a folder is refused before anything waits on it; a file over the
// size limit is refused unread, and a pipe that stays silent too long is
// given up, so no input can hold the program or fill its memory.
class SmallFile {
public:
    static constexpr qint64 MaxBytes = qint64(1) << 20;
    static constexpr int PipeSilenceMs = 30000;

    enum class Outcome { Read, Missing, Refused };
    struct Result {
        Outcome outcome = Outcome::Refused;
        QByteArray bytes;
        // Why it was not read, in words that follow "cannot read FILE: ".
        QString problem;
    };

    // silenceMs: how long a pipe may stay silent, shortened by tests.
    static Result Read(const QString& path, int silenceMs = PipeSilenceMs);

    // What a path names when it is not a regular file, in the user's words
    // ("is a folder", "is a device, not a file").
    static QString KindOfSpecialFile(mode_t mode);
};

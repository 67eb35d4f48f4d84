// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the System Info button needs of the system besides the registry:
// whether a file exists, and starting a program in a normal window with the focus.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;

    virtual bool FileExists(const QString& path) const = 0;
    // False when the program was not started.
    virtual bool Start(const QString& path) = 0;
};

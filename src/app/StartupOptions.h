// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The two requests the program answers before any window: --help and
// --version. Everything else on the command line is the file to open, so
// unknown options are not errors ("-Embedding" among them).
class StartupOptions {
public:
    enum class Request { Run, Help, Version };

    // arguments: the program's name first, as the process received them.
    static Request Parse(const QStringList& arguments);
    // The texts to print; they name the program by the application's name.
    static QString HelpText();
    static QString VersionText();
};

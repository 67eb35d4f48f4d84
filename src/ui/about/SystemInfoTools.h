// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The system-information programs of common Linux desktops that the System
// Info button may start, in order of preference. Only these, found in an
// absolute folder of PATH, are ever started: no path from a setting or a file
// reaches the launcher.
class SystemInfoTools {
public:
    static const QStringList& Names();
    // The first of them found, as an absolute path; empty when none is.
    static QString Find();
    // Whether path is where one of them is found now.
    static bool IsFound(const QString& path);

    // The absolute folders of a PATH value, in order. A relative entry (".",
    // "bin", or an empty one) names whatever folder the program was started in.
    static QStringList SearchFolders(const QByteArray& path);
    // What a started program inherits: this environment without the program's
    // own TW_ variables (the library password among them), PATH holding only
    // its absolute folders.
    static QProcessEnvironment ChildEnvironment(const QProcessEnvironment& from);
};

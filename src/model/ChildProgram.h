// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// How the programs find and start a tool of the system (lp, a system
// information program): only in the absolute folders of PATH, since a relative
// entry names whatever folder the program was started in, and with an
// environment that carries none of the program's own settings nor the
// database client's, the library's password above all.
class ChildProgram {
public:
    // The absolute folders of a PATH value, in order. A relative entry (".",
    // "bin", or an empty one) is left out.
    static QStringList SearchFolders(const QByteArray& path);
    // The tool of that name in the absolute folders of this process's PATH, as
    // an absolute path; empty when there is none.
    static QString Find(const QString& name);
    // What a started tool inherits: `from` without the program's TW_
    // variables and libpq's PG variables, PATH holding only its absolute
    // folders.
    static QProcessEnvironment Environment(const QProcessEnvironment& from);
};

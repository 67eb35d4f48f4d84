// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/engine/LibraryAccess.h"

#include <QString>
#include <QStringList>

// Where the spell library lives and the password it is keyed with.
//
// Keys Library/Path and Library/Password are read from tw-viewer.conf files,
// the first file that sets a key winning: the file TW_CONFIG names;
// $XDG_CONFIG_HOME/tw-viewer/ (default ~/.config); each folder of
// $XDG_CONFIG_DIRS + /tw-viewer/ (default /etc/xdg); the program's own folder;
// ../etc/xdg/tw-viewer/ from the program's folder (the settings of an install
// under a prefix such as /usr/local).
// TW_LIBRARY and TW_LIBRARY_PASSWORD override them all. Without a path the
// library is $XDG_DATA_HOME/tw-viewer/Spells.mdb (default ~/.local/share).
// A path may also be a postgresql:// URI: the library on a server, reached
// with libpq's own ways of finding the password; Library/Password is then not
// used.
struct LibrarySettings {
    QString path;
    QString password;
    // Where each value came from: a settings file's path, a variable's name,
    // or empty for the built-in default.
    QString pathSource = {};
    QString passwordSource = {};

    static LibrarySettings Load();
    // Same, with the program's folder given (tests, tools).
    static LibrarySettings Load(const QString& programFolder);

    // The settings files looked for, in the order they are read.
    static QStringList Files(const QString& programFolder);
    static QString ProgramFolder();
    // A library path as given: a server's URI as it stands; "~/" is the home
    // folder; any other relative path is taken from base.
    static QString Resolve(const QString& path, const QString& base);
    // $XDG_DATA_HOME/tw-viewer/Spells.mdb.
    static QString DefaultPath();

    // The path and password, as the engine opens and creates libraries with
    // them: where settings are at hand, they stand for the library.
    operator LibraryAccess() const { return {path, password}; }
};

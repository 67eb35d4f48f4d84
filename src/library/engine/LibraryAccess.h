// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What an engine needs to reach a library: its path, or a postgresql:// URI
// for a library on a server, and the password that keys a library file. The
// library's settings say where these come from; the engine only uses them.
struct LibraryAccess {
    QString path;
    QString password;
};

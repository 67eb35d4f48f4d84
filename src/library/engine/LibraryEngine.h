// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/engine/LibraryAccess.h"

#include <QStringList>

#include <memory>

class DbConnection;

// The library at a path, on the engine the path asks for: a postgresql:// or
// postgres:// URI is a library on a server, anything else a protected library
// file.
class LibraryEngine {
public:
    // Opens the library, refusing one of a newer version than this program
    // knows. Throws DbError, told with a description for the user.
    static std::unique_ptr<DbConnection> Open(const LibraryAccess& library);
    // Opens the library to check it: a server library that lacks tables is
    // opened all the same. Throws DbError, told.
    static std::unique_ptr<DbConnection> OpenToCheck(const LibraryAccess& library);
    // Makes a new library with the given schools. Throws DbError, told.
    static void Create(const LibraryAccess& library, const QStringList& schools);
    // The library as messages name it: a server URI without its password.
    static QString Shown(const QString& path);
};

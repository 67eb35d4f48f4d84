// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/engine/LibraryAccess.h"
#include "library/engine/SqlCipherConnection.h"

#include <QStringList>

#include <memory>

// The library file itself: opening it keyed, with a clear description of each
// kind of file that is not a library, and making a new one.
class LibraryFile {
public:
    // Opens and keys the library and reads it once. Throws DbError, told with
    // a description for the user; the file is never created or changed here.
    static std::unique_ptr<SqlCipherConnection> Open(const LibraryAccess& library);

    // Makes a new protected library with the five tables, their lookup indexes,
    // and the given school names in Sphere Names. The file and any folder made
    // for it are private to the user. Refuses an existing file; throws DbError, told.
    static void Create(const LibraryAccess& library, const QStringList& schools);

    // The game's standard schools and spheres.
    static QStringList StandardSchools();

    // Sets up a keyed connection as the library uses it: the comparison, the
    // busy timeout and the cache.
    static void Configure(SqlCipherConnection& db);

private:
    static void RequirePassword(const LibraryAccess& library);
    static void MakePrivateFolder(const QString& folder);
    // Refuses, naming what it is, a path that is no readable regular file: a
    // link that leads nowhere or round in a loop, a folder, a FIFO or device
    // (which the engine would wait on or misread), a file one may not read.
    static void RequireLibraryFile(const QString& path);
    static void RequireWholePages(SqlCipherConnection& db, const QString& path);
    static QString DescribeUnreadable(const QString& path, int code, const QString& message);
};

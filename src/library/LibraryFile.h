#pragma once

#include "library/LibrarySettings.h"

#include <QStringList>

#include <memory>

class DbConnection;

// The library file itself: opening it keyed, with a clear description of each
// kind of file that is not a library, and making a new one.
class LibraryFile {
public:
    // How long another program's write lock is waited for.
    static constexpr int BusyTimeoutMs = 5000;

    // Opens and keys the library and reads it once. Throws TW_Error with a
    // description for the user; the file is never created or changed here.
    static std::unique_ptr<DbConnection> Open(const LibrarySettings& settings);

    // Makes a new protected library with the five tables, and the given school
    // names in Sphere Names. Refuses an existing file; throws TW_Error.
    static void Create(const LibrarySettings& settings, const QStringList& schools);

    // The game's standard schools and spheres.
    static QStringList StandardSchools();

    // Sets up a keyed connection as the library uses it: the comparison, the
    // busy timeout and the cache.
    static void Configure(DbConnection& db);

private:
    static void requirePassword(const LibrarySettings& settings);
    static void requireWholePages(DbConnection& db, const QString& path);
    static QString describeUnreadable(const QString& path, int code, const QString& message);
};

#pragma once

#include "library/LibrarySettings.h"

#include <QStringList>

#include <memory>

class DbConnection;

// The library a setting names, on the engine its path asks for: a
// postgresql:// or postgres:// URI is a library on a server, anything else a
// protected library file.
class LibraryEngine {
public:
    // Opens the library. Throws TW_Error with a description for the user.
    static std::unique_ptr<DbConnection> Open(const LibrarySettings& settings);
    // Makes a new library with the given schools. Throws TW_Error.
    static void Create(const LibrarySettings& settings, const QStringList& schools);
    // The library as messages name it: a server URI without its password.
    static QString Shown(const QString& path);
};

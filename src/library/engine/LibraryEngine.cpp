// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/LibraryEngine.h"

#include "library/engine/DbConnection.h"
#include "library/engine/DbError.h"
#include "library/engine/LibraryFile.h"
#include "library/engine/LibraryVersion.h"
#include "library/engine/ServerAddress.h"
#include "library/engine/ServerLibrary.h"
#include "library/engine/SqlCipherConnection.h"
#include "model/TW_Error.h"

#include <QDir>

namespace {

// A path that cannot be opened as the person meant it is refused before any
// engine reads it: a server scheme in capitals would be a file name here and a
// database name to libpq, and an address libpq cannot read would be quoted,
// password and all, in libpq's own complaint.
void RequireUsableAddress(const QString& path) {
    if (ServerAddress::HasMiscasedScheme(path)) {
        throw DbError::Refused(
            TW_Error::InvalidPropertyValue,
            QStringLiteral("The library \"%1\" is not opened: a server address starts "
                           "with \"postgresql://\" or \"postgres://\" in lower case, "
                           "as libpq reads it. Write the scheme so.")
                .arg(ServerAddress::WithoutPassword(path)));
    }
    // Named by libpq's keywords, it would be taken for a file name, and every
    // message about that file would quote it, password and all.
    if (ServerAddress::IsKeywordString(path)) {
        throw DbError::Refused(
            TW_Error::InvalidPropertyValue,
            QStringLiteral("The library is not opened: it is named by a connection string of "
                           "keywords, and a library on a server is named by a URI, such as "
                           "%1. Give the password in ~/.pgpass, in PGPASSWORD or through a "
                           "PGSERVICE entry.")
                .arg(ServerAddress::AsUri(path) == u"postgresql://"
                         ? QStringLiteral("postgresql://USER@HOST:PORT/DATABASE")
                         : ServerAddress::AsUri(path)));
    }
    if (ServerAddress::IsServerUri(path) &&
        ServerAddress::WithoutPassword(path) == ServerAddress::Unreadable(path)) {
        throw DbError::Told(
            DbError::CannotOpen,
            QStringLiteral("Cannot connect to the spell library at %1: libpq cannot "
                           "read the address. Check that each percent sign is followed by "
                           "two hexadecimal digits, that an IPv6 address has both "
                           "brackets and that each parameter is written key=value.")
                .arg(ServerAddress::Unreadable(path)));
    }
}

}  // namespace

std::unique_ptr<DbConnection> LibraryEngine::Open(const LibraryAccess& library) {
    RequireUsableAddress(library.path);
    std::unique_ptr<DbConnection> db = ServerAddress::IsServerUri(library.path)
                                           ? ServerLibrary::Open(library.path)
                                           : LibraryFile::Open(library);
    try {
        LibraryVersion::RequireKnown(*db);
    } catch (const DbError& e) {
        throw e.Retold();
    }
    return db;
}

std::unique_ptr<DbConnection> LibraryEngine::OpenToCheck(const LibraryAccess& library) {
    if (!ServerAddress::IsServerUri(library.path)) return Open(library);
    RequireUsableAddress(library.path);
    return ServerLibrary::OpenToCheck(library.path);
}

void LibraryEngine::Create(const LibraryAccess& library, const QStringList& schools) {
    RequireUsableAddress(library.path);
    if (ServerAddress::IsServerUri(library.path)) {
        ServerLibrary::Create(library.path, schools);
    } else {
        LibraryFile::Create(library, schools);
    }
}

QString LibraryEngine::Shown(const QString& path) {
    if (ServerAddress::NamesServer(path)) return ServerAddress::WithoutPassword(path);
    return QDir::toNativeSeparators(path);
}

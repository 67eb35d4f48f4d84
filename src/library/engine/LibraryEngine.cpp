// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/LibraryEngine.h"

#include "library/engine/DbConnection.h"
#include "library/engine/LibraryFile.h"
#include "library/engine/LibraryVersion.h"
#include "library/engine/ServerAddress.h"
#include "library/engine/ServerLibrary.h"
#include "library/engine/SqlCipherConnection.h"
#include "model/TW_Error.h"

#include <QDir>

std::unique_ptr<DbConnection> LibraryEngine::Open(const LibraryAccess& library) {
    std::unique_ptr<DbConnection> db = ServerAddress::IsServerUri(library.path)
                                           ? ServerLibrary::Open(library.path)
                                           : LibraryFile::Open(library);
    try {
        LibraryVersion::RequireKnown(*db);
    } catch (const DbError& e) {
        throw TW_Error(e.Code(), QStringLiteral("TW_Library"), e.Message());
    }
    return db;
}

void LibraryEngine::Create(const LibraryAccess& library, const QStringList& schools) {
    if (ServerAddress::IsServerUri(library.path)) {
        ServerLibrary::Create(library.path, schools);
    } else {
        LibraryFile::Create(library, schools);
    }
}

QString LibraryEngine::Shown(const QString& path) {
    if (ServerAddress::IsServerUri(path)) return ServerAddress::WithoutPassword(path);
    return QDir::toNativeSeparators(path);
}

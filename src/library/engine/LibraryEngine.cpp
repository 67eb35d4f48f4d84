#include "library/engine/LibraryEngine.h"

#include "library/engine/DbConnection.h"
#include "library/engine/LibraryFile.h"
#include "library/engine/ServerAddress.h"
#include "library/engine/ServerLibrary.h"
#include "library/engine/SqlCipherConnection.h"

#include <QDir>

std::unique_ptr<DbConnection> LibraryEngine::Open(const LibrarySettings& settings) {
    if (ServerAddress::IsServerUri(settings.path)) return ServerLibrary::Open(settings.path);
    return LibraryFile::Open(settings);
}

void LibraryEngine::Create(const LibrarySettings& settings, const QStringList& schools) {
    if (ServerAddress::IsServerUri(settings.path)) {
        ServerLibrary::Create(settings.path, schools);
    } else {
        LibraryFile::Create(settings, schools);
    }
}

QString LibraryEngine::Shown(const QString& path) {
    if (ServerAddress::IsServerUri(path)) return ServerAddress::WithoutPassword(path);
    return QDir::toNativeSeparators(path);
}

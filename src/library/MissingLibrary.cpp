// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/MissingLibrary.h"

#include "library/EngineFailuresAsErrors.h"
#include "library/engine/LibraryEngine.h"
#include "library/engine/LibraryFile.h"
#include "library/engine/ServerAddress.h"

#include <QFileInfo>

// An empty path or a server URI is never missing; only a local path with nothing at it counts.
bool MissingLibrary::Is(const LibrarySettings& settings) {
    return !settings.path.isEmpty() && !ServerAddress::NamesServer(settings.path) &&
           !QFileInfo::exists(settings.path);
}

void MissingLibrary::Create(const LibrarySettings& settings) {
    // Engine failures while creating come out as TW_Error, as the header promises.
    EngineFailuresAsErrors(
        [&settings] { LibraryEngine::Create(settings, LibraryFile::StandardSchools()); });
}

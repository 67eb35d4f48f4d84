// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/LibrarySettings.h"

// A library file that the settings name but that does not exist yet, which the
// window offers to make. A library on a server is made there on purpose, with
// tw-library create, and is never missing in this sense.
class MissingLibrary {
public:
    static bool Is(const LibrarySettings& settings);
    // Makes the library with the standard schools. Throws TW_Error.
    static void Create(const LibrarySettings& settings);
};

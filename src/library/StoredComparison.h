// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/LibrarySettings.h"
#include "model/SpellCollection.h"
#include "model/SpellDifference.h"

#include <vector>

class LibraryReader;

// Spells against the library's stored spells of their names (blanks around a
// name aside, case ignored), as the command line's diff compares them.
class StoredComparison {
public:
    // One difference for each spell, in their order; a spell without a name is
    // new. Read in one go on a connection of its own, closed again on return;
    // throws TW_Error.
    static std::vector<SpellDifference> Of(const LibrarySettings& settings,
                                           const TW_SpellCollection& spells);
    // The same, read through a reader the caller holds.
    static std::vector<SpellDifference> Of(LibraryReader& reader, const TW_SpellCollection& spells);
};

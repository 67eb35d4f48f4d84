// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/FileType.h"
#include "model/SpellCollection.h"
#include "model/SpellbookHeader.h"

// What a read of an exchange file gives: its kind, its spells in file order
// and, for a spellbook file, its header (null values for a spell file).
struct LoadedFile {
    FileKind kind = NoFile;
    TW_SpellCollection spells;
    SpellbookHeader header;

    // Becomes the file a later read gave, spells moved rather than copied. A
    // spell file has no header of its own: the one read before it stays.
    void Replace(LoadedFile&& read);
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/LoadedFile.h"

// Kind and spells are always taken; the header is taken only from a spellbook read.
void LoadedFile::Replace(LoadedFile&& read) {
    kind = read.kind;
    spells = std::move(read.spells);
    if (read.kind == SpellbookFile) header = std::move(read.header);
}

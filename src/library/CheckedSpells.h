// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SpellCollection.h"

class ListView;

// The spells an import or the cards take from a loaded file, in its order:
// those whose first list row of exactly the same name (letter case and blanks
// included) is checked. The list's row count is read once.
TW_SpellCollection CheckedSpells(const TW_SpellCollection& spells, const ListView& list);

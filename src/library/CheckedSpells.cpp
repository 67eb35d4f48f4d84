// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/CheckedSpells.h"

#include "exchange/ListView.h"
#include "library/ListRowIndex.h"

TW_SpellCollection CheckedSpells(const TW_SpellCollection& spells, const ListView& list) {
    const ListRowIndex rows(list, list.Count());
    TW_SpellCollection checked;
    for (const TW_SpellRef& spell : spells) {
        // A row of 0 is taken as no row of that name, so such a spell is left out, as is a spell
        // whose row is unchecked.
        const int row = rows.First(spell->Fetch_Spell_Name());
        if (row != 0 && list.Checked(row)) checked.push_back(spell);
    }
    return checked;
}

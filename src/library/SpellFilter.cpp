// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/SpellFilter.h"

#include "library/engine/CaseBlindCollation.h"
#include "model/SearchFold.h"

bool SpellFilter::IsEmpty() const {
    // A level set to an empty string still counts as a filter.
    return name.isEmpty() && schools.isEmpty() && !level && caster.isEmpty() && text.IsEmpty();
}

bool SpellFilter::Matches(const TW_Spell& spell) const {
    // Each part that is set must match, so the order of the tests does not change the result.
    if (level && spell.Fetch_Spell_Level() != *level) return false;
    if (!name.isEmpty() && !SearchFold::Contains(spell.Fetch_Spell_Name(), name)) return false;
    if (!caster.isEmpty() && !SearchFold::Contains(spell.Fetch_Spell_Author(), caster))
        return false;
    if (!SchoolMatches(spell)) return false;
    // Last: the text is the dearest to look through.
    return text.Matches(spell);
}

bool SpellFilter::SchoolMatches(const TW_Spell& spell) const {
    if (schools.isEmpty()) return true;
    const TW_List held = spell.Fetch_Spell_Schools_Collection();
    // When schools are wanted, a spell with no school collection matches none of them. Any one
    // pair comparing equal is enough.
    if (!held) return false;
    for (const QString& school : *held) {
        for (const QString& wanted : schools) {
            if (CaseBlindCollation::Compare(school, wanted) == 0) return true;
        }
    }
    return false;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SpellDifference.h"

#include "model/TrimBlanks.h"

namespace {

// No list and an empty list both give an empty result, so they compare equal.
QStringList StoredSchools(const TW_Spell& spell) {
    QStringList schools;
    if (const TW_List list = spell.Fetch_Spell_Schools_Collection()) {
        for (const QString& school : *list) schools.append(TrimBlanks(school));
    }
    return schools;
}

}  // namespace

SpellDifference SpellDifference::Of(const TW_Spell* stored, const TW_Spell& incoming) {
    SpellDifference difference;
    // Without a stored spell the result stays State::New with no fields listed.
    if (!stored) return difference;
    // Walking the fields in enum order keeps fields in the record's order.
    for (std::size_t i = 0; i < TW_Spell::FieldCount; ++i) {
        const auto field = TW_Spell::Field(i);
        if (TrimBlanks(stored->FieldText(field)) != TrimBlanks(incoming.FieldText(field)))
            difference.fields.push_back(field);
    }
    // QStringList equality, so the same schools in another order differ.
    difference.schools = StoredSchools(*stored) != StoredSchools(incoming);
    difference.state =
        difference.fields.empty() && !difference.schools ? State::Same : State::Different;
    return difference;
}

#include "app/Declarations.h"

#include <array>

namespace Declarations {

std::shared_ptr<TW_SpellCollection> Spell_Collection;
QString Command_File;

QString Spellbook_Name;
QString Spellbook_Level;
QString Spellbook_Race;
QString Spellbook_Class;
QString Spellbook_1st;
QString Spellbook_2nd;
QString Spellbook_3rd;
QString Spellbook_4th;
QString Spellbook_5th;
QString Spellbook_6th;
QString Spellbook_7th;
QString Spellbook_8th;
QString Spellbook_9th;

QString* SpellbookField(int index) {
    static const std::array<QString*, SpellbookFieldCount> fields = {
        &Spellbook_Name, &Spellbook_Level, &Spellbook_Race, &Spellbook_Class, &Spellbook_1st,
        &Spellbook_2nd,  &Spellbook_3rd,   &Spellbook_4th,  &Spellbook_5th,   &Spellbook_6th,
        &Spellbook_7th,  &Spellbook_8th,   &Spellbook_9th};
    return fields.at(static_cast<std::size_t>(index));
}

}  // namespace Declarations

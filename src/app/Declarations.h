#pragma once

#include "model/TW_Spell.h"

#include <QString>

#include <memory>
#include <vector>

using TW_SpellRef = std::shared_ptr<TW_Spell>;
// Ordered, no keys; the program counts its positions from 1.
using TW_SpellCollection = std::vector<TW_SpellRef>;

// Program-wide values shared by the reader, the window and the library.
namespace Declarations {

// The spells of the open exchange file in file order; absent until the first reader.
extern std::shared_ptr<TW_SpellCollection> Spell_Collection;
// The exchange file the main window opens when it loads; empty for none.
extern QString Command_File;

// Spellbook header fields 0 to 12.
extern QString Spellbook_Name;
extern QString Spellbook_Level;
extern QString Spellbook_Race;
extern QString Spellbook_Class;
extern QString Spellbook_1st;
extern QString Spellbook_2nd;
extern QString Spellbook_3rd;
extern QString Spellbook_4th;
extern QString Spellbook_5th;
extern QString Spellbook_6th;
extern QString Spellbook_7th;
extern QString Spellbook_8th;
extern QString Spellbook_9th;

// The thirteen header values in field order, for code that walks them.
constexpr int SpellbookFieldCount = 13;
QString* SpellbookField(int index);

}  // namespace Declarations

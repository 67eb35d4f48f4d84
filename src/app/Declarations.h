// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/LoadedFile.h"
#include "model/SpellCollection.h"

#include <QString>

// Program-wide values: the one exchange file the program shows and the file
// its command line names. The window is given them; the names below are views
// into the one instance, for the program's own code and its tests.
namespace Declarations {

// The exchange file the main window shows: what its last whole read gave.
extern LoadedFile Shown_File;
// The exchange file the main window opens when it loads; empty for none.
extern QString Command_File;

// The spells of the shown file in file order.
extern TW_SpellCollection& Spell_Collection;

// Spellbook header fields 0 to 12 of the shown file.
extern QString& Spellbook_Name;
extern QString& Spellbook_Level;
extern QString& Spellbook_Race;
extern QString& Spellbook_Class;
extern QString& Spellbook_1st;
extern QString& Spellbook_2nd;
extern QString& Spellbook_3rd;
extern QString& Spellbook_4th;
extern QString& Spellbook_5th;
extern QString& Spellbook_6th;
extern QString& Spellbook_7th;
extern QString& Spellbook_8th;
extern QString& Spellbook_9th;

}  // namespace Declarations

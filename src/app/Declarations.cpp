// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Declarations.h"

namespace Declarations {

// The one file the main window shows; the references below name parts of it and never rebind.
LoadedFile Shown_File;
QString Command_File;

// constinit ensures these references are bound before any dynamic initialization, so code that
// runs at startup cannot meet an unbound one; a new file assigned to Shown_File shows through each
// of them.
constinit TW_SpellCollection& Spell_Collection = Shown_File.spells;

// Header fields 0 to 3 are the name, level, race and class; fields 4 to 12 are the nine spell
// levels, first to ninth.
constinit QString& Spellbook_Name = Shown_File.header.Field(0);
constinit QString& Spellbook_Level = Shown_File.header.Field(1);
constinit QString& Spellbook_Race = Shown_File.header.Field(2);
constinit QString& Spellbook_Class = Shown_File.header.Field(3);
constinit QString& Spellbook_1st = Shown_File.header.Field(4);
constinit QString& Spellbook_2nd = Shown_File.header.Field(5);
constinit QString& Spellbook_3rd = Shown_File.header.Field(6);
constinit QString& Spellbook_4th = Shown_File.header.Field(7);
constinit QString& Spellbook_5th = Shown_File.header.Field(8);
constinit QString& Spellbook_6th = Shown_File.header.Field(9);
constinit QString& Spellbook_7th = Shown_File.header.Field(10);
constinit QString& Spellbook_8th = Shown_File.header.Field(11);
constinit QString& Spellbook_9th = Shown_File.header.Field(12);

}  // namespace Declarations

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SpellCollection.h"

class QWidget;
class WholeFile;

// The library window's Print Spell Cards: the spells, in order, as spell
// cards, through the same print dialog as the main window's. The window of
// parent tells in its status bar what was printed; a cancel is silent.
// Throws TW_Error.
void PrintSpellCards(QWidget* parent, const TW_SpellCollection& spells, const WholeFile& target);

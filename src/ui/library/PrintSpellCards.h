// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SpellCollection.h"

class QWidget;

// The library window's Print Spell Cards: the spells, in order, as spell
// cards. The window of parent tells in its status bar what was printed.
// Throws TW_Error (32755 when the person cancels).
void PrintSpellCards(QWidget* parent, const TW_SpellCollection& spells);

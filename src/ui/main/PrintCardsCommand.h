// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SpellCollection.h"

class FileSaveDialog;
class ListView;
class StatusBar;
class QWidget;

// File, Print Spell Cards: the checked spells of the shown file, in file
// order, as spell cards in a PDF chosen in a save dialog. Status panel 2 tells
// what was written. Throws TW_Error (number 32755 when the dialog is cancelled).
class PrintCardsCommand {
public:
    static void Run(QWidget* parent, FileSaveDialog& dialog, const TW_SpellCollection& loaded,
                    const ListView& list, StatusBar& status);
};

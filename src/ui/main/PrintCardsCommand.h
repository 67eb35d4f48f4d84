// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SpellCollection.h"

class ListView;
class PrintDialog;
class StatusBar;
class WholeFile;
class QWidget;

// File, Print Spell Cards: the checked spells of the shown file, in file
// order, as spell cards on a printer or a PDF chosen in the system's print
// dialog, which opens on the system's paper and offers the card backs and a
// preview. Status panel 2 tells what was printed where; a cancel leaves it as
// it was. Throws TW_Error.
class PrintCardsCommand {
public:
    static void Run(QWidget* parent, PrintDialog& dialog, const TW_SpellCollection& loaded,
                    const ListView& list, const WholeFile& target, StatusBar& status);
};

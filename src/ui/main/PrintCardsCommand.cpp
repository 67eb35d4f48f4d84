// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/PrintCardsCommand.h"

#include "library/CheckedSpells.h"
#include "model/TW_Error.h"
#include "ui/toolkit/CardPrinting.h"
#include "ui/toolkit/StatusBar.h"

void PrintCardsCommand::Run(QWidget* parent, PrintDialog& dialog, const TW_SpellCollection& loaded,
                            const ListView& list, const WholeFile& target, StatusBar& status) {
    // As the import takes them.
    const TW_SpellCollection spells = CheckedSpells(loaded, list);
    if (spells.empty()) {
        throw TW_Error(TW_Error::InvalidPropertyValue, QStringLiteral("PrintCards"),
                       QStringLiteral("No spells are checked: check the spells to print."));
    }
    CardPrinting::Print(parent, dialog, spells, target, [&status](const QString& text) {
        status.SetPanelText(2, text);
        status.repaint();  // the printing holds the event loop; show the text now
    });
}

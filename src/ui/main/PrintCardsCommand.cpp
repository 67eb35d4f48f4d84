// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/PrintCardsCommand.h"

#include "library/CheckedSpells.h"
#include "model/TW_Error.h"
#include "print/SpellCards.h"
#include "ui/toolkit/FileSaveDialog.h"
#include "ui/toolkit/PointerScope.h"
#include "ui/toolkit/StatusBar.h"

#include <QFileInfo>
#include <QLocale>

void PrintCardsCommand::Run(QWidget* parent, FileSaveDialog& dialog,
                            const TW_SpellCollection& loaded, const ListView& list,
                            StatusBar& status) {
    // As the import takes them.
    const TW_SpellCollection spells = CheckedSpells(loaded, list);
    if (spells.empty()) {
        throw TW_Error(TW_Error::InvalidPropertyValue, QStringLiteral("PrintCards"),
                       QStringLiteral("No spells are checked: check the spells to print."));
    }
    dialog.SetFilter(QStringLiteral("Spell cards|*.pdf"));
    dialog.SetDefaultExt(QStringLiteral("pdf"));
    dialog.SetCancelError(true);
    dialog.ShowSave(parent, QStringLiteral("Print Spell Cards"));
    const QString path = dialog.FileName();
    const QString name = QFileInfo(path).fileName();

    const PointerScope busy = PointerScope::Busy();
    status.SetPanelText(2, QStringLiteral("Printing spell cards to %1...").arg(name));
    status.repaint();  // the printing holds the event loop; show the text now
    // Letter where the user's locale measures in inches, A4 elsewhere.
    const bool letter = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    CardOptions options;
    options.paper = letter ? QStringLiteral("letter") : QStringLiteral("a4");
    const CardsPrinted printed = SpellCards::Print(spells, path, options);
    status.SetPanelText(2, QStringLiteral("%1 spell cards of %2 spells printed to %3")
                               .arg(printed.cards)
                               .arg(spells.size())
                               .arg(name));
}

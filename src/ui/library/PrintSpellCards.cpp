// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/library/PrintSpellCards.h"

#include "model/TW_Error.h"
#include "print/SpellCards.h"
#include "ui/toolkit/FileSaveDialog.h"
#include "ui/toolkit/PointerScope.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QStatusBar>

void PrintSpellCards(QWidget* parent, const TW_SpellCollection& spells) {
    if (spells.empty()) {
        throw TW_Error(TW_Error::InvalidPropertyValue, QStringLiteral("PrintCards"),
                       QStringLiteral("No spells are shown: there is nothing to print."));
    }
    // One dialog for the program's life, so it opens where the last PDF went.
    static FileSaveDialog dialog;
    dialog.SetFilter(QStringLiteral("Spell cards|*.pdf"));
    dialog.SetDefaultExt(QStringLiteral("pdf"));
    dialog.SetCancelError(true);
    dialog.ShowSave(parent, QStringLiteral("Print Spell Cards"));
    const QString path = dialog.FileName();

    CardsPrinted printed;
    {
        const PointerScope busy = PointerScope::Busy();
        printed = SpellCards::Print(spells, path, CardOptions{});
    }
    auto* window = parent != nullptr ? qobject_cast<QMainWindow*>(parent->window()) : nullptr;
    if (window != nullptr) {
        window->statusBar()->showMessage(QStringLiteral("%1 spell cards of %2 spells printed to %3")
                                             .arg(printed.cards)
                                             .arg(spells.size())
                                             .arg(QFileInfo(path).fileName()));
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/library/PrintSpellCards.h"

#include "model/TW_Error.h"
#include "ui/toolkit/CardPrinting.h"
#include "ui/toolkit/PrintDialog.h"

#include <QMainWindow>
#include <QStatusBar>

void PrintSpellCards(QWidget* parent, const TW_SpellCollection& spells, const WholeFile& target) {
    if (spells.empty()) {
        throw TW_Error(TW_Error::InvalidPropertyValue, QStringLiteral("PrintCards"),
                       QStringLiteral("No spells are shown: there is nothing to print."));
    }
    // One dialog for the program's life, so the backs stay as last chosen.
    static PrintDialog dialog;
    auto* window = parent != nullptr ? qobject_cast<QMainWindow*>(parent->window()) : nullptr;
    CardPrinting::Print(parent, dialog, spells, target, [window](const QString& text) {
        if (window == nullptr) return;
        window->statusBar()->showMessage(text);
        window->statusBar()->repaint();  // the printing holds the event loop
    });
}

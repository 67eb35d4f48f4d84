#include "ui/main/PrintCardsCommand.h"

#include "app/Declarations.h"
#include "exchange/ListView.h"
#include "library/ListRowIndex.h"
#include "model/TW_Error.h"
#include "print/SpellCards.h"
#include "ui/toolkit/BusyPointer.h"
#include "ui/toolkit/FileSaveDialog.h"
#include "ui/toolkit/StatusBar.h"

#include <QFileInfo>
#include <QLocale>

using namespace Declarations;

namespace {

// The records whose first row of exactly their name is checked, as the import
// takes them.
TW_SpellCollection checkedSpells(const ListView& list) {
    TW_SpellCollection checked;
    if (!Spell_Collection) return checked;
    const ListRowIndex rows(list, list.Count());
    for (const TW_SpellRef& spell : *Spell_Collection) {
        const int row = rows.First(spell->Fetch_Spell_Name());
        if (row != 0 && list.Checked(row)) checked.push_back(spell);
    }
    return checked;
}

}  // namespace

void PrintCardsCommand::Run(QWidget* parent, FileSaveDialog& dialog, const ListView& list,
                            StatusBar& status) {
    const TW_SpellCollection spells = checkedSpells(list);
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

    BusyPointer busy;
    status.SetPanelText(2, QStringLiteral("Printing spell cards to %1...").arg(name));
    status.repaint();  // the printing holds the event loop; show the text now
    // Letter where the user's locale measures in inches, A4 elsewhere.
    const bool letter = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    const int cards =
        SpellCards::Print(spells, path, letter ? SpellCards::Page::Letter : SpellCards::Page::A4);
    status.SetPanelText(2, QStringLiteral("%1 spell cards of %2 spells printed to %3")
                               .arg(cards)
                               .arg(spells.size())
                               .arg(name));
}

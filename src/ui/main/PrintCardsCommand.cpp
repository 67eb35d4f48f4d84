// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/PrintCardsCommand.h"

#include "library/CheckedSpells.h"
#include "model/TW_Error.h"
#include "print/SpellCards.h"
#include "ui/toolkit/PointerScope.h"
#include "ui/toolkit/PrintDialog.h"
#include "ui/toolkit/StatusBar.h"

#include <QFileInfo>
#include <QPrinter>

namespace {

// The backs as chosen in the dialog, turned on the edge the printer turns the
// sheet on.
CardOptions OptionsFor(const QPrinter& printer, bool backs) {
    CardOptions options;
    options.backs = backs;
    options.duplex = printer.duplex() == QPrinter::DuplexShortSide ? CardOptions::Duplex::ShortEdge
                                                                   : CardOptions::Duplex::LongEdge;
    return options;
}

// Where the cards went, as the status panel names it.
QString TargetOf(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return QFileInfo(printer.outputFileName()).fileName();
    return printer.printerName();
}

}  // namespace

void PrintCardsCommand::Run(QWidget* parent, PrintDialog& dialog, const TW_SpellCollection& loaded,
                            const ListView& list, StatusBar& status) {
    // As the import takes them.
    const TW_SpellCollection spells = CheckedSpells(loaded, list);
    if (spells.empty()) {
        throw TW_Error(TW_Error::InvalidPropertyValue, QStringLiteral("PrintCards"),
                       QStringLiteral("No spells are checked: check the spells to print."));
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Spell cards"));
    printer.setCreator(QStringLiteral("TW Viewer"));
    // The dialog opens on the system's paper, as tw-library prints on it.
    printer.setPageSize(SpellCards::PaperOf(CardOptions{}));
    dialog.SetChoice(QStringLiteral("Spell Cards"), QStringLiteral("Print card &backs"));
    dialog.SetPreview([&spells, &dialog](QPrinter& target) {
        SpellCards::Paint(spells, target, OptionsFor(target, dialog.Choice()));
    });
    const bool chosen = dialog.Show(parent, printer, QStringLiteral("Print Spell Cards"));
    dialog.SetPreview({});  // it holds this run's spells
    if (!chosen) return;
    const QString target = TargetOf(printer);

    const PointerScope busy = PointerScope::Busy();
    status.SetPanelText(2, QStringLiteral("Printing spell cards to %1...").arg(target));
    status.repaint();  // the printing holds the event loop; show the text now
    const CardsPrinted printed =
        SpellCards::Paint(spells, printer, OptionsFor(printer, dialog.Choice()));
    status.SetPanelText(2, QStringLiteral("%1 spell cards of %2 spells printed to %3")
                               .arg(printed.cards)
                               .arg(spells.size())
                               .arg(target));
}

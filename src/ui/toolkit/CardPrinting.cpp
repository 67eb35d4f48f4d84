// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/CardPrinting.h"

#include "model/WholeFile.h"
#include "print/SpellCards.h"
#include "ui/toolkit/PointerScope.h"
#include "ui/toolkit/PrintDialog.h"

#include <QFileInfo>
#include <QPrinter>

namespace {

// The dialog's check boxes, in their order on its tab.
enum Choice { Backs, Large };

// The cards as chosen in the dialog, the backs turned on the edge the printer
// turns the sheet on.
CardOptions OptionsFor(const QPrinter& printer, const PrintDialog& dialog) {
    CardOptions options;
    options.backs = dialog.Choice(Backs);
    options.size = dialog.Choice(Large) ? CardOptions::Size::Large : CardOptions::Size::Standard;
    options.duplex = printer.duplex() == QPrinter::DuplexShortSide ? CardOptions::Duplex::ShortEdge
                                                                   : CardOptions::Duplex::LongEdge;
    return options;
}

// Where the cards went, as a status line names it.
QString TargetOf(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return QFileInfo(printer.outputFileName()).fileName();
    return printer.printerName();
}

}  // namespace

bool CardPrinting::Print(QWidget* parent, PrintDialog& dialog, const TW_SpellCollection& spells,
                         const WholeFile& target, const Tell& tell) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Spell cards"));
    printer.setCreator(QStringLiteral("TW Viewer"));
    // The dialog opens on the system's paper, as tw-library prints on it.
    printer.setPageSize(SpellCards::PaperOf(CardOptions{}));
    dialog.SetChoices(QStringLiteral("Spell Cards"),
                      {QStringLiteral("Print card &backs"),
                       QStringLiteral("&Large cards (A6, four to an A4 page)")});
    dialog.SetPreview([&spells, &dialog](QPrinter& preview) {
        SpellCards::Paint(spells, preview, OptionsFor(preview, dialog));
    });
    const bool chosen = dialog.Show(parent, printer, QStringLiteral("Print Spell Cards"));
    dialog.SetPreview({});  // it holds this run's spells
    if (!chosen) return false;
    const QString where = TargetOf(printer);
    // Qt's own PDF output would write the file in place and lose a failing
    // write; the PDF is made in memory and written whole instead.
    const bool toPdf = printer.outputFormat() == QPrinter::PdfFormat;
    if (toPdf) target.Check(printer.outputFileName());

    const PointerScope busy = PointerScope::Busy();
    tell(QStringLiteral("Printing spell cards to %1...").arg(where));
    const CardOptions options = OptionsFor(printer, dialog);
    CardsPrinted printed;
    if (toPdf) {
        QByteArray pdf;
        printed = SpellCards::Print(spells, printer.pageLayout(), options, pdf);
        target.Write(printer.outputFileName(), pdf);
    } else {
        printed = SpellCards::Paint(spells, printer, options);
    }
    tell(QStringLiteral("%1 spell cards of %2 spells printed to %3")
             .arg(QString::number(printed.cards), QString::number(spells.size()), where));
    return true;
}

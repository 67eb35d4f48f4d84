// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/SpellCards.h"

#include "model/PaperSizes.h"
#include "model/TW_Error.h"
#include "model/WorkProgress.h"
#include "print/CardBack.h"
#include "print/CardFront.h"
#include "print/CardSheet.h"
#include "print/CardSize.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <vector>

namespace {

// The PDF's dots per inch. Paint reads it back through logicalDpiY to turn millimetres into dots.
constexpr int PdfResolution = 600;

// Used for failures of the buffer or painter, as opposed to bad input.
[[noreturn]] void Fail(const QString& description) {
    throw TW_Error(TW_Error::PathFileAccess, QStringLiteral("SpellCards"), description);
}

// Refuses a page too small for one card, which would crop every card.
void RequireACard(const QString& page, const QSizeF& sizeMm, CardSize::Measures card) {
    // The refusal sentence is wrapped as "The ..." and thrown as an InvalidPropertyValue error.
    if (const std::optional<QString> refusal =
            CardSize::PageRefusal(page, sizeMm.width(), sizeMm.height(), card)) {
        throw TW_Error(TW_Error::InvalidPropertyValue, QStringLiteral("SpellCards"),
                       QStringLiteral("The %1.").arg(*refusal));
    }
}

}  // namespace

// An empty name takes the default paper. A name that is not known throws, listing some names that
// are.
QPageSize SpellCards::PaperOf(const CardOptions& options) {
    PaperSizes::Paper paper;
    if (options.paper.isEmpty()) {
        paper = PaperSizes::Default();
    } else if (auto named = PaperSizes::Named(options.paper)) {
        paper = *named;
    } else {
        throw TW_Error(TW_Error::InvalidPropertyValue, QStringLiteral("SpellCards"),
                       QStringLiteral("\"%1\" is no paper size known here (%2).")
                           .arg(options.paper, PaperSizes::SomeNames()));
    }
    // 72 points make 25.4 mm. The size is checked under the name the user typed, or under the
    // default paper's own name.
    constexpr double MmPerPoint = 25.4 / 72.0;
    RequireACard(options.paper.isEmpty() ? paper.name : options.paper,
                 QSizeF(paper.widthPt * MmPerPoint, paper.heightPt * MmPerPoint),
                 CardSize::Of(options.size));
    // Matched to Qt's own size of those measures, so a printer is asked for
    // "A4" or "Letter" by the name it knows.
    return QPageSize(QSizeF(paper.widthPt, paper.heightPt), QPageSize::Point, QString(),
                     QPageSize::FuzzyMatch);
}

// The empty check comes before PaperOf, so an empty collection is reported ahead of any paper
// error. The layout is portrait with no margins, so the grid is reckoned on the whole sheet.
CardsPrinted SpellCards::Print(const TW_SpellCollection& spells, const CardOptions& options,
                               QByteArray& pdf) {
    if (spells.empty()) {
        throw TW_Error(TW_Error::InvalidPropertyValue, QStringLiteral("SpellCards"),
                       QStringLiteral("There are no spells to print."));
    }
    return Print(spells,
                 QPageLayout(PaperOf(options), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)),
                 options, pdf);
}

CardsPrinted SpellCards::Print(const TW_SpellCollection& spells, const QPageLayout& layout,
                               const CardOptions& options, QByteArray& pdf) {
    // The PDF is built only in pdf; any earlier contents are dropped first.
    pdf.clear();
    QBuffer buffer(&pdf);
    if (!buffer.open(QIODevice::WriteOnly))
        Fail(QStringLiteral("Cannot start the PDF of the spell cards."));
    CardsPrinted printed;
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(PdfResolution);
        writer.setCreator(QStringLiteral("TW Viewer"));
        writer.setTitle(QStringLiteral("Spell cards"));
        writer.setPageLayout(layout);
        printed = Paint(spells, writer, options);
    }
    return printed;
}

// The empty check is repeated because a print dialog or preview calls Paint directly.
CardsPrinted SpellCards::Paint(const TW_SpellCollection& spells, QPagedPaintDevice& device,
                               const CardOptions& options) {
    if (spells.empty()) {
        throw TW_Error(TW_Error::InvalidPropertyValue, QStringLiteral("SpellCards"),
                       QStringLiteral("There are no spells to print."));
    }
    // Positions are worked out on the whole sheet, so that a back lands behind
    // its front whatever margins the device keeps; the painter starts at the
    // printable area's corner.
    const QPageLayout layout = device.pageLayout();
    // fullRect is the whole sheet and paintRect the printable part. The translation moves the
    // painter's origin back to the sheet's corner. A printable area 5 mm in shifts by about -118
    // dots at 600 dpi.
    const QRectF sheetMm = layout.fullRect(QPageLayout::Millimeter);
    const CardSize::Measures card = CardSize::Of(options.size);
    RequireACard(layout.pageSize().name(), sheetMm.size(), card);
    QPainter painter;
    // The painter must begin before any page is drawn or added. A device that refuses is reported
    // as a failure.
    if (!painter.begin(&device)) Fail(QStringLiteral("Cannot start printing the spell cards."));
    const QRectF printableMm = layout.paintRect(QPageLayout::Millimeter);
    // The vertical resolution is used for both axes.
    const CardSheet sheet(sheetMm, device.logicalDpiY(), card);
    painter.translate(-sheet.Mm(printableMm.left() - sheetMm.left()),
                      -sheet.Mm(printableMm.top() - sheetMm.top()));

    const CardFront fronts(painter, card);
    const CardBack backs(painter, card);
    // Plan splits a spell whose description is too long for one card into several parts. The card
    // count can therefore exceed the spell count.
    std::vector<CardPart> planned;
    for (const TW_SpellRef& spell : spells) {
        const std::vector<CardPart> parts = fronts.Plan(*spell);
        planned.insert(planned.end(), parts.begin(), parts.end());
    }

    // The progress counts parts, not spells.
    WorkProgress progress(QStringLiteral("Printing"), qint64(planned.size()),
                          QStringLiteral("cards"));
    CardsPrinted printed;
    // With 9 slots, 20 parts fill pages of 9, 9 and 2.
    const std::size_t perPage = std::size_t(sheet.Slots());
    for (std::size_t first = 0; first < planned.size(); first += perPage) {
        const std::size_t count = std::min(perPage, planned.size() - first);
        std::vector<int> filled;
        // painter.begin already opened the first page, so a new page is added only after one has
        // been drawn.
        if (printed.pages > 0) device.newPage();
        for (std::size_t i = 0; i < count; ++i) {
            filled.push_back(int(i));
            fronts.Draw(planned[first + i], sheet.SlotOrigin(int(i)));
            // Advance takes the total done so far, not a step.
            progress.Advance(qint64(first + i) + 1);
        }
        // The marks are drawn only around the cards on this page.
        sheet.DrawCutMarks(painter, filled);
        ++printed.pages;
        if (!options.backs) continue;

        // The back page follows its fronts. filled is rewritten with the back slots, so the cut
        // marks surround the backs as placed.
        device.newPage();
        for (std::size_t i = 0; i < count; ++i) {
            filled[i] = sheet.BackSlot(int(i), options.duplex);
            backs.Draw(planned[first + i], sheet.SlotOrigin(filled[i]));
        }
        sheet.DrawCutMarks(painter, filled);
        ++printed.pages;
    }
    // With backs, 20 parts at 9 a page make 6 pages: 3 of fronts and 3 of backs.
    printed.cards = int(planned.size());
    // A painter that cannot end is reported as a failure rather than returning a PDF.
    if (!painter.end()) Fail(QStringLiteral("Cannot finish printing the spell cards."));
    return printed;
}

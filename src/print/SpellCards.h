// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SpellCollection.h"
#include "print/CardOptions.h"

#include <QString>

class QByteArray;
class QPageLayout;
class QPagedPaintDevice;
class QPageSize;

// Spell cards of the common card size (63 x 88 mm), as many to a page as the
// paper holds (nine on A4 or Letter), with cut marks around the cards printed, drawn into a PDF
// whose text stays text. Every description is set at one size; one too long for its card carries on
// over further cards, numbered "1/2", "2/2". With backs, each page of fronts is followed by a page
// of backs laid out to land behind them when the sheet is turned over the duplex's edge. Needs a
// QGuiApplication.
class SpellCards {
public:
    // Makes the PDF of the cards of the spells, in order, on the options'
    // paper, in memory, so that its writer (WholeFile) sees every write and
    // its error. Throws TW_Error.
    static CardsPrinted Print(const TW_SpellCollection& spells, const CardOptions& options,
                              QByteArray& pdf);
    // The same on the given page layout's paper (a print dialog's choice).
    static CardsPrinted Print(const TW_SpellCollection& spells, const QPageLayout& layout,
                              const CardOptions& options, QByteArray& pdf);
    // Draws the cards on a device whose page layout is already set (a PDF
    // writer, a printer, a preview), from its first page on; the device's
    // paper wins over the options'. Throws TW_Error.
    static CardsPrinted Paint(const TW_SpellCollection& spells, QPagedPaintDevice& device,
                              const CardOptions& options);
    // The paper the options name, or the default paper; throws TW_Error for
    // a name that is no paper size.
    static QPageSize PaperOf(const CardOptions& options);
};

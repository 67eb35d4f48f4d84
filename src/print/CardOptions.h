// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// How a deck of spell cards is laid out. Plain Qt Core values, because the
// options cross from tw-library, which loads no Qt Gui, into the cards module.
struct CardOptions {
    // Which edge a two-sided printer turns the sheet on; the backs are laid
    // out so that each lands behind its front.
    enum class Duplex { LongEdge, ShortEdge };
    // The standard card is a playing card's size; the large one is A6, four
    // to an A4 page, and holds a long spell on one card.
    enum class Size { Standard, Large };

    // A paper name as the command line takes it ("a4", "letter", ...); empty
    // for the system's default paper. A printer's own paper overrides it.
    QString paper;
    // A back for each card on the page after its fronts.
    bool backs = false;
    Duplex duplex = Duplex::LongEdge;
    Size size = Size::Standard;
};

// What a printing made.
struct CardsPrinted {
    int cards = 0;
    int pages = 0;
};

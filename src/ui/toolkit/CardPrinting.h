// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SpellCollection.h"

#include <QString>

#include <functional>

class PrintDialog;
class QWidget;
class WholeFile;

// The one way a window prints spell cards: the system's print dialog, opened
// on the system's paper, with the card backs and a preview on its own tab,
// then the cards on the printer or PDF chosen there.
class CardPrinting {
public:
    // Told what is being printed where, then what was printed.
    using Tell = std::function<void(const QString&)>;

    // The spells, in order. False when the person cancels (nothing is told);
    // throws TW_Error when the cards cannot be printed. A PDF chosen in the
    // dialog is written by target's rules, whole or not at all.
    static bool Print(QWidget* parent, PrintDialog& dialog, const TW_SpellCollection& spells,
                      const WholeFile& target, const Tell& tell);
};

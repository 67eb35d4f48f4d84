// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SpellCollection.h"

#include <QString>

// Spell cards of the common card size (63 x 88 mm), nine to an A4 or Letter
// page with cut marks, drawn into a PDF whose text stays text. A description
// too long for its card shrinks to a readable floor, then carries on over
// continuation cards. Needs a QGuiApplication.
class SpellCards {
public:
    enum class Page { A4, Letter };

    // Writes the cards of the spells, in order, to a new PDF at path (whole or
    // not at all). Returns the number of cards; throws TW_Error.
    static int Print(const TW_SpellCollection& spells, const QString& path, Page page);
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/TW_Spell.h"

#include <QString>

// A spell's fields as the program shows them to a person, the same in the
// window, on a spell card and in tw-library: schools as one line, the casting
// time with its unit as the window's unit list names it, the book and page.
class SpellTexts {
public:
    // "Abjuration, Illusion/Phantasm", or empty.
    static QString Schools(const TW_Spell& spell);
    // "1 Hour(s)" where the record holds "1" and "Hours(s)"; either alone.
    static QString CastingTime(const TW_Spell& spell);
    // "Book 2, p. 114", either half alone, or empty.
    static QString Source(const TW_Spell& spell);
};

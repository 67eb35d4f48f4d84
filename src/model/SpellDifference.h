// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/TW_Spell.h"

#include <vector>

// How a spell read from a file stands against the library's spell of its name,
// compared as an import would store it: every text trimmed of its leading and
// trailing spaces, the name's letter case included, the schools each trimmed
// and in their order.
struct SpellDifference {
    enum class State { New, Same, Different };

    // stored is the library's spell of the name, none when it holds none.
    static SpellDifference Of(const TW_Spell* stored, const TW_Spell& incoming);

    State state = State::New;
    // The texts that differ, in the record's order.
    std::vector<TW_Spell::Field> fields;
    bool schools = false;
};

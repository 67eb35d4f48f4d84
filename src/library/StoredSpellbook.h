// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// One stored spellbook: its SpellCasters row and its Spellbook rows.
struct StoredSpellbook {
    QStringList header;  // the thirteen values in spellbook header field order
    QStringList spells;  // the listed spell names, in list order
};

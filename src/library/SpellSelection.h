// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/LibraryReader.h"
#include "model/SpellCollection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class ExchangeWriter;

// What an export takes from the library: the stored spells a filter takes,
// ordered by name, or the spells a stored spellbook lists, in list order, with
// its header. Both the command line and the library window export through it,
// so that they take and write the same spells.
struct SpellSelection {
    TW_SpellCollection spells;
    QStringList header;   // the spellbook's thirteen header values; empty for spells
    QStringList missing;  // spells the spellbook lists that the library lacks, in list order

    bool IsSpellbook() const { return !header.isEmpty(); }

    // Throws TW_Error, also for a spellbook the library does not hold (naming
    // the nearest); a spellbook's listed spells that are missing are no failure.
    static SpellSelection Read(LibraryReader& reader, const std::optional<QString>& spellbook,
                               const SpellFilter& filter);
    // The exchange file of the selection: a spellbook file for a spellbook,
    // else a spell file. Throws TW_Error when the writer refuses a value.
    QByteArray File(ExchangeWriter& writer) const;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/SpellSelection.h"

#include "exchange/ExchangeWriter.h"
#include "library/NearestNames.h"
#include "model/TW_Error.h"

SpellSelection SpellSelection::Read(LibraryReader& reader, const std::optional<QString>& spellbook,
                                    const SpellFilter& filter) {
    SpellSelection selection;
    // Without a spellbook, the filter picks the spells; with one, the filter is not used.
    if (!spellbook) {
        selection.spells = reader.Spells(filter);
        return selection;
    }
    const std::optional<StoredSpellbook> book = reader.Spellbook(*spellbook);
    if (!book) {
        throw TW_Error(
            TW_Error::FileNotFound, QStringLiteral("Export"),
            QStringLiteral("The library holds no spellbook \"%1\".%2")
                .arg(*spellbook, NearestNames::Suggestion(*spellbook, reader.SpellbookNames())));
    }
    selection.header = book->header;
    // SpellsNamed fills missing with the listed names the library lacks, so these never make the
    // export fail.
    selection.spells = reader.SpellsNamed(book->spells, selection.missing);
    return selection;
}

QByteArray SpellSelection::File(ExchangeWriter& writer) const {
    // The choice rests on the header alone, which only a spellbook read sets.
    return IsSpellbook() ? writer.SpellbookFile(header, spells) : writer.SpellFile(spells);
}

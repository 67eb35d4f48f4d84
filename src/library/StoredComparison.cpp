// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/StoredComparison.h"

#include "library/LibraryReader.h"
#include "library/engine/CaseBlindCollation.h"
#include "model/TrimBlanks.h"

#include <map>
#include <string>

std::vector<SpellDifference> StoredComparison::Of(const LibrarySettings& settings,
                                                  const TW_SpellCollection& spells) {
    // The reader lives only for this call, so its connection closes when the call returns or
    // throws.
    LibraryReader reader(settings);
    return Of(reader, spells);
}

std::vector<SpellDifference> StoredComparison::Of(LibraryReader& reader,
                                                  const TW_SpellCollection& spells) {
    QStringList names;
    for (const TW_SpellRef& spell : spells) {
        const QString name = TrimBlanks(spell->Fetch_Spell_Name());
        // Only non-empty trimmed names are looked up; when every name is empty, the library is not
        // read at all.
        if (!name.isEmpty()) names.append(name);
    }
    std::map<std::u32string, TW_SpellRef> byKey;
    if (!names.isEmpty()) {
        QStringList missing;
        for (const TW_SpellRef& spell : reader.SpellsNamed(names, missing))
            byKey.emplace(CaseBlindCollation::Key(TrimBlanks(spell->Fetch_Spell_Name())), spell);
    }
    std::vector<SpellDifference> differences;
    differences.reserve(spells.size());
    for (const TW_SpellRef& spell : spells) {
        const QString name = TrimBlanks(spell->Fetch_Spell_Name());
        // A spell with an empty name gets end(), and so a null stored spell. "  Fireball " finds a
        // stored "fireball". A name that occurs twice in the input finds the same stored spell
        // each time.
        const auto found = name.isEmpty() ? byKey.end() : byKey.find(CaseBlindCollation::Key(name));
        differences.push_back(
            SpellDifference::Of(found == byKey.end() ? nullptr : found->second.get(), *spell));
    }
    return differences;
}

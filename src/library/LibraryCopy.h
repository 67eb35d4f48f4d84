// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/LibrarySettings.h"

#include <QString>
#include <QStringList>

// A whole library copied into another, on whichever engines the two live.
// Copy gives an empty library exactly what the source holds; Merge imports the
// source into a library that may hold spells already, by the import rules.
class LibraryCopy {
public:
    // What a copy or merge took from the source.
    struct Counts {
        int spells = 0;
        // Merge: of the spells, those added to the target and those that
        // overwrote a spell of the same name there, as an import counts them.
        int added = 0;
        int overwritten = 0;
        int spellbooks = 0;
        int schools = 0;  // Copy: every school; Merge: the schools added
        // Merge: the list rows that name a spell the source does not hold, as
        // "\"spellbook\": \"spell\"", which an import cannot carry.
        QStringList unlisted = {};
    };

    LibraryCopy(const LibrarySettings& from, const LibrarySettings& to);

    // Every row of the five tables, values and order as stored, in one
    // transaction; the target's schools become the source's. Refuses a target
    // that holds spells or spellbooks. Throws TW_Error; the target is then as it was.
    Counts Copy();
    // Adds the schools the target lacks, then imports every spell (overwriting
    // stored ones) and every spellbook (replacing its list and header). Each
    // import is kept whole or not at all. Throws TW_Error.
    Counts Merge();

private:
    LibrarySettings m_from;
    LibrarySettings m_to;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/LibrarySettings.h"

#include <QString>

#include <span>
#include <vector>

class DbConnection;

// The check of a whole library, file or server: a table of checks, each of
// which adds what it finds. Damage is what the engine finds wrong with the
// stored pages or what keeps the program from reading the library; a note is
// a state the library allows and reads back (a spell without schools, a list
// row naming a spell the library lacks).
class LibraryCheck {
public:
    struct Finding {
        enum class Kind { Damage, Note };
        Kind kind;
        QString text;
    };
    using Findings = std::vector<Finding>;

    // One check. It runs only when the checks before it found no damage
    // unless it stands alone (its reads need nothing the others check).
    struct Check {
        const char* name;
        bool standsAlone;
        void (*run)(DbConnection& db, const LibrarySettings& settings, Findings& found);
    };
    static std::span<const Check> Checks();

    // Opens the library and runs every check. Throws TW_Error when the
    // library cannot be opened at all.
    static Findings Run(const LibrarySettings& settings);
    static bool Damaged(const Findings& found);
};

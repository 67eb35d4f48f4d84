// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/TW_Spell.h"
#include "model/TextQuery.h"

#include <QString>
#include <QStringList>

#include <optional>

// Which stored spells a listing, an export or the cards take. Empty parts match
// every spell; names, authors and schools are compared as the library compares.
struct SpellFilter {
    QString name;                  // a part of the name, ignoring case and accents
    QStringList schools;           // whole school names, ignoring case; any of them
    std::optional<QString> level;  // the level exactly
    QString caster;                // a part of the author, ignoring case and accents
    TextQuery text;                // words of the searched fields (TextQuery)

    bool IsEmpty() const;  // takes every spell
    bool Matches(const TW_Spell& spell) const;

private:
    bool SchoolMatches(const TW_Spell& spell) const;
};

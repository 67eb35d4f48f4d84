// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The entries of the casting-time unit list and the words spell records hold
// for them. The exchange files write hours as "Hours(s)" while the list shows
// "Hour(s)": that entry stands for the files' word, so a record read from a
// file shows its unit and keeps the same word when it is saved.
class CastingTimeUnit {
public:
    // The list's entries, in list order.
    static QStringList Entries();
    // The entry that shows a record's unit.
    static QString EntryForUnit(const QString& unit);
    // The word a record stores for an entry.
    static QString UnitForEntry(const QString& entry);
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// How the program shows the casting-time units that spell records hold: the
// entries of the window's unit list, and the words on a spell card. The
// exchange files write hours as "Hours(s)" while the program shows "Hour(s)":
// that entry stands for the files' word, so a record read from a file shows
// its unit and keeps the same word when it is saved.
class CastingTimeUnit {
public:
    // The units as shown, in list order.
    static QStringList Entries();
    // How a record's unit is shown.
    static QString EntryForUnit(const QString& unit);
    // The word a record stores for a shown unit.
    static QString UnitForEntry(const QString& entry);
};

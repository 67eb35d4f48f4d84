// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/CastingTimeUnit.h"

#include "exchange/CastingTimeFileWords.h"

namespace {
// The hours word in files is taken from the shared word list, so the shown entry and the stored
// word cannot drift apart.
const QString HoursEntry = QStringLiteral("Hour(s)");
const QString HoursInFiles =
    QLatin1String(CastingTimeFileWords::Words[CastingTimeFileWords::HoursIndex]);
}  // namespace

// Six entries in file order, with hours shown as "Hour(s)".
QStringList CastingTimeUnit::Entries() {
    QStringList entries;
    for (const char* word : CastingTimeFileWords::Words)
        entries.append(EntryForUnit(QLatin1String(word)));
    return entries;
}

// Only the hours word differs; every other text, known unit or not, passes unchanged both ways:
// "Hours(s)" shows as "Hour(s)", "Round(s)" as "Round(s)".
QString CastingTimeUnit::EntryForUnit(const QString& unit) {
    return unit == HoursInFiles ? HoursEntry : unit;
}

QString CastingTimeUnit::UnitForEntry(const QString& entry) {
    return entry == HoursEntry ? HoursInFiles : entry;
}

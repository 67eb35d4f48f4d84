/*
 * Maps the casting-time list's entries to the unit words records store and back. Only the hours
 * entry differs between the two, so every other word passes through unchanged in both directions.
 */
#include "ui/main/CastingTimeUnit.h"

namespace {
const QString HoursEntry = QStringLiteral("Hour(s)");
const QString HoursInFiles = QStringLiteral("Hours(s)");
}  // namespace

QStringList CastingTimeUnit::Entries() {
    return {QStringLiteral("Segment(s)"), QStringLiteral("Round(s)"),
            QStringLiteral("Turn(s)"),    HoursEntry,
            QStringLiteral("Day(s)"),     QStringLiteral("Special")};
}

QString CastingTimeUnit::EntryForUnit(const QString& unit) {
    return unit == HoursInFiles ? HoursEntry : unit;
}

QString CastingTimeUnit::UnitForEntry(const QString& entry) {
    return entry == HoursEntry ? HoursInFiles : entry;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The header of a spellbook: thirteen values in the file's field order (name,
// level, race, class, then the spells per level 1st to 9th). A value the file
// never gave is a null string.
class SpellbookHeader {
public:
    static constexpr int FieldCount = 13;
    // Positions of the fields that are named rather than walked.
    static constexpr int NameField = 0;
    static constexpr int LevelField = 1;
    static constexpr int RaceField = 2;
    static constexpr int ClassField = 3;
    static constexpr int FirstLevelField = 4;

    SpellbookHeader() = default;
    // The values in field order; values past the list's end stay null.
    explicit SpellbookHeader(const QStringList& values);

    // Positions from 0 to FieldCount - 1, range-checked.
    constexpr const QString& Field(int index) const {
        return m_fields.at(static_cast<std::size_t>(index));
    }
    constexpr QString& Field(int index) { return m_fields.at(static_cast<std::size_t>(index)); }
    constexpr const QString& Name() const { return m_fields[NameField]; }

    // Every value with the blanks around it dropped, as a spellbook is stored.
    SpellbookHeader Trimmed() const;

    bool operator==(const SpellbookHeader& other) const = default;

private:
    std::array<QString, FieldCount> m_fields;
};

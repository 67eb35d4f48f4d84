// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <string>
#include <vector>

// The library's text comparison: letter case is ignored for every letter, not
// only A to Z ("É" equals "é"); an ASCII character equals only an ASCII one.
// The file engine registers it on each connection under Name, and statements
// name it; it is never written into a file's schema, so other tools still read
// the library. Where an engine cannot compare so itself, the library compares
// the rows the engine's index picks.
class CaseBlindCollation {
public:
    static constexpr const char* Name = "TW_NOCASE";

    // Negative, zero or positive as a sorts before, equal to or after b.
    static int Compare(QStringView a, QStringView b);
    // Sorts by the comparison, keeping the order of equal texts.
    static void StableSort(const std::vector<QString>& keys, std::vector<std::size_t>& order);
    // The same on UTF-8 bytes, as the engine hands them over.
    static int CompareUtf8(const char* a, int aSize, const char* b, int bSize);
    // A text's place in the order as a value: two texts have the same key
    // exactly when Compare finds them equal, so keys can index a hash.
    static std::u32string Key(QStringView text);
};

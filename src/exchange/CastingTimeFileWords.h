// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <array>

// The six casting-time unit words of exchange files, in the order the reader
// tries them. Hours are written "Hours(s)", with the extra s. The reader, the
// writer and the window's unit list all take the words from here.
namespace CastingTimeFileWords {

inline constexpr std::array<const char*, 6> Words = {"Segment(s)", "Round(s)", "Turn(s)",
                                                     "Hours(s)",   "Day(s)",   "Special"};
inline constexpr int HoursIndex = 3;

// Whether the text is exactly one of the words (case counts, no trimming).
inline bool IsWord(QByteArrayView text) {
    for (const char* word : Words) {
        if (text == QByteArrayView(word)) return true;
    }
    return false;
}
inline bool IsWord(QStringView text) {
    for (const char* word : Words) {
        if (text == QLatin1StringView(word)) return true;
    }
    return false;
}

}  // namespace CastingTimeFileWords

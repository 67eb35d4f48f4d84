// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/TrimBlanks.h"

#include <gtest/gtest.h>

namespace {

struct TrimCase {
    friend void PrintTo(const TrimCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
    const char* text;
    const char* trimmed;
};

class TrimBlanksTable : public ::testing::TestWithParam<TrimCase> {};

// Only the space character goes, and only at the ends: a tab, a line break or
// a no-break space is part of the value. Both forms agree, and the view stays
// inside the text it was given.
TEST_P(TrimBlanksTable, RemovesSpacesAtTheEndsOnly) {
    const TrimCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    const QString expected = QString::fromUtf8(c.trimmed);
    EXPECT_EQ(TrimBlanks(text), expected);
    const QStringView view = TrimBlanks(QStringView(text));
    EXPECT_EQ(view, expected);
    EXPECT_GE(view.data(), text.constData());
    EXPECT_LE(view.data() + view.size(), text.constData() + text.size());
}

INSTANTIATE_TEST_SUITE_P(Table, TrimBlanksTable,
                         ::testing::Values(TrimCase{"", ""}, TrimCase{" ", ""},
                                           TrimCase{"    ", ""}, TrimCase{"Fireball", "Fireball"},
                                           TrimCase{"  Fireball  ", "Fireball"},
                                           TrimCase{" Fireball", "Fireball"},
                                           TrimCase{"Fireball ", "Fireball"},
                                           TrimCase{" Magic  Missile ", "Magic  Missile"},
                                           TrimCase{"\tFireball\t", "\tFireball\t"},
                                           TrimCase{" \r\nFireball\n ", "\r\nFireball\n"},
                                           TrimCase{"\u00a0Fireball\u00a0", "\u00a0Fireball\u00a0"},
                                           TrimCase{" \u3000Fireball ", "\u3000Fireball"}));

}  // namespace

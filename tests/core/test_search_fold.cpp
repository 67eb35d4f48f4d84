// SPDX-License-Identifier: GPL-3.0-or-later
// Finding without regard to case and accents, and the engines' share of it.
#include "model/SearchFold.h"

#include <gtest/gtest.h>

namespace {

// PrintTo makes googletest show the title, not the raw QStrings, when a case fails.
struct FoldCase {
    friend void PrintTo(const FoldCase& c, std::ostream* os) { *os << c.title; }
    const char* title;
    QString text;
    QString folded;
};

class Folds : public ::testing::TestWithParam<FoldCase> {};

TEST_P(Folds, CaseAndAccentsGo) {
    EXPECT_EQ(SearchFold::Folded(GetParam().text), GetParam().folded);
}

// Folding lowercases and drops accents, written composed or decomposed; it turns ligatures and
// sharp s into two letters, stroked letters into their base letter and the Kelvin sign into k. A
// character outside the basic plane and the punctuation, LIKE's % and _ among it, come back
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    SearchFold, Folds,
    ::testing::Values(FoldCase{"AcuteCapital", QString("Éclair"), "eclair"},
                      FoldCase{"Circumflex", QString("CHAÎNE"), "chaine"},
                      FoldCase{"Ligatures", QString("Œil du mage, Æther"), "oeil du mage, aether"},
                      FoldCase{"SharpS", QString("Straße"), "strasse"},
                      FoldCase{"LettersWithAStroke", QString("Łódź Øre Đurđa"), "lodz ore durda"},
                      FoldCase{"AcuteOverAStroke", QString("\u01FE"), "o"},
                      FoldCase{"Decomposed", QString("e\u0301clair"), "eclair"},
                      FoldCase{"Greek", QString("ΣΟΦΊΑ"), QString("σοφια")},
                      FoldCase{"KelvinSign", QString("\u212Aeen"), "keen"},
                      FoldCase{"Vietnamese", QString("Phép thuật"), "phep thuat"},
                      FoldCase{"OutsideTheBasicPlane", QString("Ward \U0001F525"),
                               QString("ward \U0001F525")},
                      FoldCase{"PunctuationStays", QString("100% _!\\"), QString("100% _!\\")}),
    [](const auto& param) { return std::string(param.param.title); });

struct PatternCase {
    friend void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.title; }
    const char* title;
    QString part;
    QString pattern;
};

class Patterns : public ::testing::TestWithParam<PatternCase> {};

// PartPattern wraps the ASCII of the fold in % and escapes with '!': "1%_!" becomes "1!%!_!!",
// then "%1!%!_!!%".
TEST_P(Patterns, AsciiOfTheFoldWildcardsForTheRest) {
    EXPECT_EQ(SearchFold::PartPattern(GetParam().part), GetParam().pattern);
}

// A run of other script collapses into a wildcard: "sort Σοφία" keeps "sort " and ends in %. A
// part with no ASCII at all gives an empty pattern.
INSTANTIATE_TEST_SUITE_P(
    SearchFold, Patterns,
    ::testing::Values(PatternCase{"Accented", QString("ÉCLAIR"), "%eclair%"},
                      PatternCase{"Ligature", QString("œil"), "%oeil%"},
                      PatternCase{"LikeCharactersEscaped", "1%_!", "%1!%!_!!%"},
                      PatternCase{"OtherScriptIsWild", QString("sort Σοφία"), "%sort %"},
                      PatternCase{"NothingAscii", QString("Σοφία"), ""}),
    [](const auto& param) { return std::string(param.param.title); });

// Both sides are folded, so "oe" is found in "Œil" through the expanded ligature; "clairs" runs
// past the end of "eclair" and fails.
TEST(SearchFold, ContainsFoldsBothSides) {
    EXPECT_TRUE(SearchFold::Contains(QString("Agrandissement/Rapetissement"), u"RAPETISSE"));
    EXPECT_TRUE(SearchFold::Contains(QString("Éclair"), QString("eclair")));
    EXPECT_TRUE(SearchFold::Contains(QString("eclair"), QString("Éclair")));
    EXPECT_TRUE(SearchFold::Contains(QString("Œil du mage"), u"oe"));
    EXPECT_FALSE(SearchFold::Contains(QString("Éclair"), u"clairs"));
}

// An engine folds with the table of AsciiFolds and lower() of A to Z, and
// takes the rest to the program: so every character whose fold holds ASCII
// must be in the table with that fold, none beyond it.
TEST(SearchFold, TheEnginesTableHoldsEveryCharacterThatFoldsToAscii) {
    const auto& table = SearchFold::AsciiFolds();
    // Indexed by the table's own keys, so it covers the basic plane only.
    std::vector<bool> listed(0x10000, false);
    for (const auto& [c, folded] : table) {
        listed[c] = true;
        EXPECT_EQ(SearchFold::Folded(QString(QChar(c))), folded) << int(c);
    }
    int missing = 0;
    // Every code point above ASCII, surrogates skipped since they are not characters alone. A
    // character above 0xFFFF can never be listed, so one whose fold holds ASCII counts as missing.
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c < 0xE000) continue;
        const QString folded = SearchFold::Folded(QString::fromUcs4(&c, 1));
        // A fold that comes out empty counts as ASCII, so a character that folds away entirely
        // must be in the table too.
        bool ascii = folded.isEmpty();
        for (const QChar f : folded) ascii = ascii || f.unicode() < 0x80;
        // Counts both mismatches: folds to ASCII but unlisted, or listed but folds to no ASCII.
        if (ascii != (c < 0x10000 && listed[c])) ++missing;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_GT(table.size(), 900u);  // the Latin letters with accents, at least
}

}  // namespace

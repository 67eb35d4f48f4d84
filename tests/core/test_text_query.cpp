// SPDX-License-Identifier: GPL-3.0-or-later
// A text search as typed: its terms, the spells it takes, their order and the
// words it marks.
#include "model/SpellCollection.h"
#include "model/TextQuery.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// One parsing or search case: the query as typed, and the written terms or ranked names it must
// give.
struct NamedCase {
    // Makes a failing case print its title rather than its QString fields.
    friend void PrintTo(const NamedCase& c, std::ostream* os) { *os << c.title; }
    const char* title;
    QString query;
    QString expected;
};

// Names each instance after its case's title, so titles must be unique and use only letters,
// digits and underscores.
std::string Title(const ::testing::TestParamInfo<NamedCase>& info) { return info.param.title; }

// The terms written back: a phrase quoted, a prefix starred, an exclusion dashed.
QString Written(const TextQuery& query) {
    // Each term is written back by itself and the terms are joined with single spaces, so "fire -
    // ice" comes out as "fire ice" once the lone dash is dropped.
    QStringList terms;
    for (const TextQuery::Term& term : query.Terms()) {
        QString text = term.words.join(u' ');
        // The star goes on before the quotes, so a prefix phrase reads "lesser rest*" inside them.
        if (term.prefix) text += u'*';
        // Only a term of two or more words is quoted, which is how a dashed word split into "morts
        // vivants" shows as a phrase.
        if (term.words.size() > 1) text = u'"' + text + u'"';
        // The dash is added last, outside any quotes: words {fire, ball} excluded give -"fire
        // ball".
        if (term.excluded) text.prepend(u'-');
        terms.append(text);
    }
    return terms.join(u' ');
}

class Parses : public ::testing::TestWithParam<NamedCase> {};

TEST_P(Parses, IntoTerms) {
    EXPECT_EQ(Written(TextQuery::Parse(GetParam().query)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    TextQuery, Parses,
    ::testing::Values(NamedCase{"WordsFoldedAnyCase", "Fire DAMAGE", "fire damage"},
                      NamedCase{"AccentsGo", QString("Éclair Œil Straße"), "eclair oeil strasse"},
                      NamedCase{"QuotedPhrase", "heal \"at range\"", "heal \"at range\""},
                      NamedCase{"UnclosedQuoteRunsToTheEnd", "\"raise dead", "\"raise dead\""},
                      NamedCase{"Prefix", "necro*", "necro*"},
                      NamedCase{"PrefixPhrase", "\"lesser rest*\"", "\"lesser rest*\""},
                      NamedCase{"ExcludedWordAlone", "-undead", "-undead"},
                      NamedCase{"ExcludedPhrase", "fire -\"fire ball\"", "fire -\"fire ball\""},
                      NamedCase{"InnerDashJoinsAPhrase", "morts-vivants", "\"morts vivants\""},
                      NamedCase{"LoneDashIsNoTerm", "fire - ice", "fire ice"},
                      NamedCase{"PunctuationAloneIsNoTerm", "fire ** \"\" ... -", "fire"},
                      NamedCase{"StarAfterPunctuationIsNoPrefix", "fire.*", "fire"},
                      NamedCase{"Empty", "   ", ""}),
    Title);

// The components are the same for every spell, so no case here can tell spells apart by them.
TW_SpellRef Spell(const QString& name, const QString& description, const QString& range = {},
                  const QString& author = {}) {
    auto spell = std::make_shared<TW_Spell>();
    spell->Set_Spell_Name(name);
    spell->Set_Spell_Description(description);
    spell->Set_Spell_Range(range);
    spell->Set_Spell_Author(author);
    spell->Set_Spell_Components(QStringLiteral("V, S, M"));
    return spell;
}

// A few spells whose words the cases below tell apart; the names come back in
// the order the query ranks them.
const TW_SpellCollection& Spells() {
    // Built once and shared by every test; this order is the order Select is given.
    static const TW_SpellCollection spells = {
        Spell("Fireball", "A bead of fire bursts for fire damage in a wide area.", "Long"),
        Spell("Cure Wounds", "Heals a touched creature.", "Touch"),
        Spell("Healing Word", "Heals a creature at range with a word.", "60 feet"),
        Spell("Animate Dead", "Raises undead servants from bones.", "10 feet", "Necromancer"),
        Spell("Turn Undead", "Undead flee from the cleric.", "Self"),
        Spell(QString("Œil de l'Éclair"), QString("Un éclair frappe les morts-vivants."), "Vue"),
        Spell("Straße der Heilung", "Heilt alle auf der Straße.", "Nah"),
        Spell("Ice Storm", "Hail deals cold damage; no fire at all.", "Long"),
    };
    return spells;
}

// Gives the names of the spells the query takes, best first, joined by '|', or an empty string
// when none match.
QString Ranked(const TextQuery& query) {
    TW_SpellCollection found;
    for (const TW_SpellRef& spell : Spells()) {
        // Filtering with Matches and then ranking must give what Select does on the whole list in
        // one call.
        if (query.Matches(*spell)) found.push_back(spell);
    }
    query.Rank(found);
    // Select works on the list in place, so it gets a copy.
    TW_SpellCollection selected = Spells();
    query.Select(selected);
    EXPECT_EQ(selected, found);
    QStringList names;
    for (const TW_SpellRef& spell : found) names.append(spell->Fetch_Spell_Name());
    return names.join(u'|');
}

class Finds : public ::testing::TestWithParam<NamedCase> {};

TEST_P(Finds, TheSpellsInRankedOrder) {
    EXPECT_EQ(Ranked(TextQuery::Parse(GetParam().query)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    TextQuery, Finds,
    ::testing::Values(
        // The name's match ranks first, then the shorter text that says it more.
        NamedCase{"WordsInAnyOrder", "damage fire", "Fireball|Ice Storm"},
        NamedCase{"ShorterTextFirst", "heals", "Cure Wounds|Healing Word"},
        NamedCase{"WholeWordsOnly", "fire", "Fireball|Ice Storm"},
        NamedCase{"PrefixNameFirst", "heal*", "Healing Word|Cure Wounds"},
        NamedCase{"PhraseInOrder", "\"at range\"", "Healing Word"},
        NamedCase{"PhraseOutOfOrderFindsNothing", "\"range at\"", ""},
        NamedCase{"ExcludedWord", "undead -cleric", "Animate Dead"},
        NamedCase{"ExcludedAloneTakesTheRest", "-heals -undead -heilt -eclair -cold", "Fireball"},
        NamedCase{"CaseAndAccents", "ECLAIR oeil", QString("Œil de l'Éclair")},
        NamedCase{"AccentedQueryFindsPlainText", QString("Fïreball"), "Fireball"},
        NamedCase{"SharpS", "strasse", QString("Straße der Heilung")},
        NamedCase{"DashedWordIsAPhrase", "morts-vivants", QString("Œil de l'Éclair")},
        NamedCase{"OtherFields", "touch", "Cure Wounds"},
        NamedCase{"Caster", "necromancer", "Animate Dead"}, NamedCase{"NoMatch", "lightning", ""}),
    Title);

// Only Animate Dead (in its description) and Turn Undead (in its name) hold "undead", so six of
// the eight spells are taken.
TEST(TextQuery, ExcludedAloneTakesEverySpellWithoutIt) {
    const TextQuery query = TextQuery::Parse(u"-undead");
    const auto taken = std::count_if(Spells().begin(), Spells().end(),
                                     [&query](const auto& spell) { return query.Matches(*spell); });
    EXPECT_EQ(taken, qsizetype(Spells().size()) - 2);
}

TEST(TextQuery, EmptyTakesEverySpell) {
    EXPECT_TRUE(TextQuery::Parse(u"").Matches(*Spells().front()));
    // A default-built query has no terms at all.
    EXPECT_TRUE(TextQuery().IsEmpty());
}

// The text with each span found in brackets.
QString Marked(const QString& text, const TextQuery& query) {
    QString marked = text;
    // Each span is a pair of start and length in the text's own UTF-16 units, not in its folded
    // form.
    const auto found = query.Found(text);
    // Inserting from the last span back keeps the earlier offsets valid; for "Fire and fire" the
    // spans (0,4) and (9,4) get ']' at 13 and '[' at 9 before ']' at 4 and '[' at 0.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        // The closing bracket goes in first, so the start offset still points at the word.
        marked.insert(it->first + it->second, u']');
        marked.insert(it->first, u'[');
    }
    return marked;
}

// A marking case: the query, the text searched, and that text with brackets round each span found.
struct MarkCase {
    friend void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.title; }
    const char* title;
    QString query;
    QString text;
    QString marked;
};

class Marks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(Marks, TheWordsFoundInTheTextItself) {
    EXPECT_EQ(Marked(GetParam().text, TextQuery::Parse(GetParam().query)), GetParam().marked);
}

// These cases cover spans whose length differs from the folded word: "Straße" is 6 units though it
// folds to "strasse", the decomposed "éclair" is 7 units, and the emoji is a surrogate pair, so
// "ward" starts at index 3.
INSTANTIATE_TEST_SUITE_P(
    TextQuery, Marks,
    ::testing::Values(
        MarkCase{"EveryOccurrence", "fire", "Fire and fire, firebolt.",
                 "[Fire] and [fire], firebolt."},
        MarkCase{"PrefixMarksTheWholeWord", "fire*", "Fire, firebolt.", "[Fire], [firebolt]."},
        MarkCase{"PhraseWordsWherePhraseIs", "\"at range\"", "at the range, at range",
                 "at the range, [at] [range]"},
        MarkCase{"ExcludedNotMarked", "heal -undead", "Heal undead", "[Heal] undead"},
        MarkCase{"AccentedLetters", "eclair", QString("Un Éclair"), QString("Un [Éclair]")},
        MarkCase{"LongerFold", "strasse", QString("Die Straße."), QString("Die [Straße].")},
        MarkCase{"DecomposedAccentKept", "eclair", QString("e\u0301clair!"),
                 QString("[e\u0301clair]!")},
        MarkCase{"OutsideTheBasicPlane", "ward", QString("\U0001F525 ward"),
                 QString("\U0001F525 [ward]")},
        MarkCase{"NothingFound", "ice", "fire", "fire"}),
    [](const auto& param) { return std::string(param.param.title); });

}  // namespace

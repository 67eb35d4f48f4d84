// SPDX-License-Identifier: GPL-3.0-or-later
// Which loaded spells an import or the cards take: each by the first list row
// of exactly its name.
#include "exchange/HeadlessListView.h"
#include "library/CheckedSpells.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// One list row: its text and whether its box is checked.
struct Row {
    QString text;
    bool checked;
};

struct CheckedCase {
    const char* title;
    QStringList spells;  // the loaded records' names, in file order
    std::vector<Row> rows;
    // Names expected in the result, in order.
    QStringList taken;
};

const CheckedCase Cases[] = {
    {.title = "every row checked",
     .spells = {"Ember", "Gloom Ward"},
     .rows = {{"Ember", true}, {"Gloom Ward", true}},
     .taken = {"Ember", "Gloom Ward"}},
    {.title = "an unchecked row leaves its spell out",
     .spells = {"Ember", "Gloom Ward", "Zap"},
     .rows = {{"Ember", true}, {"Gloom Ward", false}, {"Zap", true}},
     .taken = {"Ember", "Zap"}},
    {.title = "file order, whatever order the rows are sorted in",
     .spells = {"Ember", "Gloom Ward", "Zap"},
     .rows = {{"Zap", true}, {"Gloom Ward", true}, {"Ember", true}},
     .taken = {"Ember", "Gloom Ward", "Zap"}},
    {.title = "a spell without a row of its name is not taken",
     .spells = {"Ember", "Gone"},
     .rows = {{"Ember", true}},
     .taken = {"Ember"}},
    {.title = "names are matched exactly, letter case and blanks included",
     .spells = {"ember", " Ember", "Ember"},
     .rows = {{"Ember", true}},
     .taken = {"Ember"}},
    {.title = "the first row of a name decides for every record of it",
     .spells = {"Twin", "Twin"},
     .rows = {{"Twin", true}, {"Twin", false}},
     .taken = {"Twin", "Twin"}},
    {.title = "a later checked row of the name does not count",
     .spells = {"Twin", "Twin"},
     .rows = {{"Twin", false}, {"Twin", true}},
     .taken = {}},
    {.title = "no rows", .spells = {"Ember"}, .rows = {}, .taken = {}},
};

// Each case builds a fresh collection and list; SCOPED_TRACE adds the case's title to any failure
// inside the loop.
TEST(CheckedSpells, TakesEachSpellByTheFirstRowOfItsName) {
    for (const CheckedCase& c : Cases) {
        SCOPED_TRACE(c.title);
        TW_SpellCollection spells;
        for (const QString& name : c.spells) {
            // Each record is its own shared object, so two records of one name stay distinct
            // pointers.
            spells.push_back(std::make_shared<TW_Spell>());
            spells.back()->Set_Spell_Name(name);
        }
        HeadlessListView list;
        for (const Row& r : c.rows) {
            // Add returns the new row's index, which the text and check calls then address.
            const int row = list.Add();
            list.SetText(row, r.text);
            list.SetChecked(row, r.checked);
        }
        // Per the cases, the result follows file order and keeps a record only when the first row
        // whose text equals its name exactly is checked.
        const TW_SpellCollection taken = CheckedSpells(spells, list);
        QStringList names;
        for (const TW_SpellRef& spell : taken) {
            names.append(spell->Fetch_Spell_Name());
            // The loaded records themselves, not copies: a correction reaches them.
            EXPECT_NE(std::find(spells.begin(), spells.end(), spell), spells.end());
        }
        // Compared as joined strings so a mismatch prints both lists whole; empty lists join to
        // "".
        EXPECT_EQ(names.join(u'|').toStdString(), c.taken.join(u'|').toStdString());
    }
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Rows keep their texts in shared chunks and rewrite them on change: every
// change, in any order, to the last row or to an older one, must leave each
// row's three columns exact, Latin-1 or not.
#include "exchange/HeadlessListView.h"
#include "exchange/ListRows.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

TEST(HeadlessListView, TextsSurviveChangesInAnyOrder) {
    HeadlessListView list;
    const QString wide = QString::fromUtf8("Maëlle € 魔法");
    const QString big(200000, u'x');  // larger than a chunk
    struct Expect {
        QString name, level, author;
    };
    std::vector<Expect> expected;
    for (int i = 1; i <= 3000; ++i) {
        const int row = list.Add();
        ASSERT_EQ(row, i);
        Expect e{QStringLiteral("Spell %1").arg(i), QString::number(i % 9),
                 i % 7 == 0 ? wide : QStringLiteral("Ann")};
        if (i % 2) {  // set out of column order on odd rows
            list.SetSubItems(row, 2, e.author);
            list.SetText(row, e.name);
        } else {
            list.SetText(row, e.name);
            list.SetSubItems(row, 2, e.author);
        }
        list.SetSubItems(row, 1, e.level);
        list.SetChecked(row, i % 3 == 0);
        expected.push_back(e);
    }
    // Older rows change after newer ones exist, to wider, longer and empty texts.
    list.SetText(5, wide);
    expected[4].name = wide;
    list.SetSubItems(7, 2, QString());
    expected[6].author.clear();
    list.SetSubItems(2, 1, big);
    expected[1].level = big;
    list.SetText(3000, QStringLiteral("last"));
    expected[2999].name = QStringLiteral("last");
    for (int i = 1; i <= list.Count(); ++i) {
        const Expect& e = expected[static_cast<std::size_t>(i - 1)];
        ASSERT_EQ(list.Text(i), e.name) << i;
        ASSERT_EQ(list.SubItems(i, 1), e.level) << i;
        ASSERT_EQ(list.SubItems(i, 2), e.author) << i;
        ASSERT_EQ(list.Checked(i), i % 3 == 0) << i;
    }
    EXPECT_EQ(list.SelectedIndex(), 1);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.SelectedIndex(), 0);
    list.Add();
    EXPECT_EQ(list.Text(1), QString());
    EXPECT_THROW(list.SubItems(1, 3), std::exception);
    EXPECT_THROW(list.Text(2), std::exception);
}

TEST(HeadlessListView, AdoptsAWholeRowSetAndLeavesItEmpty) {
    HeadlessListView list;
    list.Add();
    list.SetText(1, QStringLiteral("Old"));
    list.SetSelectedIndex(0);
    ListRows staged;
    for (int i = 0; i < 2; ++i) {
        const int row = staged.Append();
        staged.SetChecked(row, i == 0);
        staged.SetText(row, 0, QStringLiteral("Spell %1").arg(i));
        staged.SetText(row, 2, QString::fromUtf8("Maëlle € %1").arg(i));
    }
    list.AdoptRows(std::move(staged));
    EXPECT_EQ(staged.Size(), 0);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.SelectedIndex(), 1);
    EXPECT_EQ(list.Text(2), QStringLiteral("Spell 1"));
    EXPECT_EQ(list.SubItems(1, 1), QString());
    EXPECT_EQ(list.SubItems(2, 2), QString::fromUtf8("Maëlle € 1"));
    EXPECT_TRUE(list.Checked(1));
    EXPECT_FALSE(list.Checked(2));

    // A moved-from set fills again, and an empty one empties the list.
    staged.SetText(staged.Append(), 1, QStringLiteral("3"));
    EXPECT_EQ(staged.Text(0, 1), QStringLiteral("3"));
    list.AdoptRows(ListRows());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.SelectedIndex(), 0);
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The details panel: what a row's spell shows, and what Save puts back.
#include "WindowFixture.h"

#include "model/TW_Spell.h"
#include "ui/toolkit/ChooseOnlyComboBox.h"
#include "ui/toolkit/RichTextBox.h"
#include "ui/toolkit/ShownText.h"
#include "ui/toolkit/TextBox.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

class DetailsTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        StartWindow(Data("Edges.spel"));
    }
};

struct ShownCase {
    int row;
    QString panel2;
    QString components;
    QString range;
    QString castingTime;
    QString unit;
    QStringList schools;
    QStringList messages;
};

TEST_F(DetailsTest, EachRowShowsItsSpell) {
    const QString longRange =
        QStringLiteral("Sixty yards plus ten yards per level of the caster, in a line");
    const std::vector<ShownCase> cases = {
        {1,
         "Displaying details for Alter Self",
         "V,S,M",
         "Touch",
         "2",
         "Round(s)",
         {"Alteration", "Necromancy"},
         {}},
        // A name with blanks around it finds its spell; the text is trimmed.
        {2,
         "Displaying details for Padded Name",
         "V,S",
         "Padded range",
         "1",
         "Round(s)",
         {"Abjuration"},
         {}},
        // The files' hours word shows as the list's hours entry.
        {3,
         "Displaying details for Lantern",
         "V,S",
         "10 yards",
         "3",
         "Hour(s)",
         {"Divination"},
         {}},
        // Longer than the boxes' typing limits, shown whole.
        {4,
         "Displaying details for Long Range",
         "V,S",
         longRange,
         "1 round per level",
         "Special",
         {"Invocation/Evocation"},
         {}},
        // Not an entry of the list: the panel is emptied and the display fails.
        {5, "", "", "", "", "", {}, {"\"V, S\" is not an entry of the Components list"}},
        // Two spells of one name: the first is shown for either row.
        {6,
         "Displaying details for Twin",
         "V,S",
         "First twin",
         "1",
         "Round(s)",
         {"Alteration"},
         {}},
        {7,
         "Displaying details for Twin",
         "V,S",
         "First twin",
         "1",
         "Round(s)",
         {"Alteration"},
         {}},
        {8, "Displaying details for No Picks", "", "", "", "", {}, {}},
        // Schools differing in case or blanks, or unknown, are not shown.
        {9,
         "Displaying details for Odd Schools",
         "V,S",
         "10 yards",
         "1",
         "Round(s)",
         {"Abjuration"},
         {}},
    };
    for (const ShownCase& c : cases) {
        SCOPED_TRACE(c.row);
        ClickRow(c.row);
        EXPECT_EQ(Panel(2), c.panel2);
        EXPECT_EQ(DropDownText("cbo_Components"), c.components);
        EXPECT_EQ(BoxText("txt_Range"), c.range);
        EXPECT_EQ(BoxText("txt_CT"), c.castingTime);
        EXPECT_EQ(DropDownText("cbo_CT"), c.unit);
        EXPECT_EQ(SelectedSchools(), c.schools);
        EXPECT_EQ(TakeMessages(), c.messages);
        if (c.messages.isEmpty()) {
            EXPECT_EQ(Panel(1), QStringLiteral("%1 of 9").arg(c.row));
        }
    }
    ClickRow(1);
    EXPECT_EQ(Control<RichTextBox>("txt_Desc")->toPlainText(),
              QStringLiteral("You change your form.\nIt lasts a while."));
}

TEST_F(DetailsTest, EditsAreLostWhenAnotherSpellIsShown) {
    ClickRow(1);
    TypeInto("txt_Range", "Edited");
    EXPECT_EQ(BoxText("txt_Range"), QStringLiteral("Edited"));
    ClickRow(3);
    ClickRow(1);
    EXPECT_EQ(BoxText("txt_Range"), QStringLiteral("Touch"));
    EXPECT_EQ(Record(1).Fetch_Spell_Range(), QStringLiteral("Touch"));
}

TEST_F(DetailsTest, TypingIsBoundedButStoredValuesAreSavedWhole) {
    ClickRow(4);  // Long Range: range and casting time longer than their limits
    TypeInto("txt_AOE", QString(60, u'a'));
    EXPECT_EQ(BoxText("txt_AOE"), QString(45, u'a'));
    TypeInto("txt_CT", QStringLiteral("1234567"));
    EXPECT_EQ(BoxText("txt_CT"), QStringLiteral("12345"));
    ClickRow(4);
    SelectSchools({"Alteration"});
    ClickToolbar("Save");
    TW_Spell& spell = Record(4);
    EXPECT_EQ(spell.Fetch_Spell_Range(),
              QStringLiteral("Sixty yards plus ten yards per level of the caster, in a line"));
    EXPECT_EQ(spell.Fetch_Spell_Casting_Time(), QStringLiteral("1 round per level"));
    EXPECT_TRUE(spell.WasUpdated());
}

// A field too long to lay out is shown shortened and read-only; Save and
// Import still carry the whole value.
TEST_F(DetailsTest, HugeFieldsAreShownShortenedAndSavedWhole) {
    QTemporaryDir folder;
    const QString path = folder.filePath("Huge.spel");
    const QString description = QString(ShownText::Limit + 5000, u'x');  // no blank in it
    const QString name = QString(2 * ShownText::Limit, u'N');
    const QString range = QString(ShownText::Limit + 1, u'r');
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QString line = "||3||Common||x||1||10||V,S||" + range +
                             "||1 round||One creature||Round(s)||1||None||" + description +
                             "||Author||Alteration";
        file.write(("For Tomewright Use Only\r\n2\r\nHuge Description" + line + "\r\n" + name +
                    line + "\r\n")
                       .toLatin1());
    }
    Open(path);
    ASSERT_EQ(List().Count(), 2);
    EXPECT_TRUE(TakeMessages().isEmpty());
    for (int row = 1; row <= 2; ++row) {
        ClickRow(row);
        auto* box = Control<RichTextBox>("txt_Desc");
        EXPECT_TRUE(box->isReadOnly());
        EXPECT_LT(box->toPlainText().size(), description.size());
        EXPECT_TRUE(box->toPlainText().startsWith(QString(1000, u'x')));
        EXPECT_TRUE(Control<TextBox>("txt_Range")->isReadOnly());
        EXPECT_LT(Panel(2).size(), ShownText::Limit + 100);
        EXPECT_TRUE(Panel(2).startsWith("Displaying details for "));
        TypeInto("txt_Duration", "2 rounds");  // the other boxes stay editable
        ClickToolbar("Save");
        EXPECT_TRUE(TakeMessages().isEmpty());
        TW_Spell& spell = Record(row);
        EXPECT_EQ(spell.Fetch_Spell_Description(), description);
        EXPECT_EQ(spell.Fetch_Spell_Range(), range);
        EXPECT_EQ(spell.Fetch_Spell_Duration(), QStringLiteral("2 rounds"));
        EXPECT_TRUE(spell.WasUpdated());
    }
    EXPECT_EQ(Record(2).Fetch_Spell_Name(), name);
    ClickToolbar("Import");
    EXPECT_TRUE(TakeMessages().isEmpty());
    const QString descriptionLength = QString::number(description.size());
    const QString rangeLength = QString::number(range.size());
    EXPECT_EQ(library->Query("Select length(Description), length(Range), length(Name) from Spells"
                             " Order by rowid"),
              Rows({{descriptionLength, rangeLength, "16"},
                    {descriptionLength, rangeLength, QString::number(name.size())}}));
    // A text of ordinary length makes the boxes editable again.
    ClickRow(1);
    Open(Data("Edges.spel"));
    EXPECT_FALSE(Control<RichTextBox>("txt_Desc")->isReadOnly());
    EXPECT_FALSE(Control<TextBox>("txt_Range")->isReadOnly());
}

TEST_F(DetailsTest, SaveCopiesThePanelIntoTheRecordAndMarksIt) {
    ClickRow(1);
    TypeInto("txt_Range", "  30 feet  ");
    Control<ChooseOnlyComboBox>("cbo_Components")->SetText("S,M");
    Control<ChooseOnlyComboBox>("cbo_CT")->SetText("Turn(s)");
    SelectSchools({"Alteration", "Abjuration"});  // Alteration was selected: now cleared
    ClickToolbar("Save");
    EXPECT_EQ(Panel(2), QStringLiteral("Alter Self has been updated for Import"));
    EXPECT_TRUE(TakeMessages().isEmpty());
    TW_Spell& spell = Record(1);
    EXPECT_EQ(spell.Fetch_Spell_Range(), QStringLiteral("30 feet"));
    EXPECT_EQ(spell.Fetch_Spell_Components(), QStringLiteral("S,M"));
    EXPECT_EQ(spell.Fetch_Spell_Casting_Time_Type(), QStringLiteral("Turn(s)"));
    EXPECT_EQ(*spell.Fetch_Spell_Schools_Collection(), QStringList({"Abjuration", "Necromancy"}));
    EXPECT_EQ(spell.Fetch_Spell_Description(),
              QStringLiteral("You change your form.\r\nIt lasts a while."));
    EXPECT_TRUE(spell.WasUpdated());
    EXPECT_TRUE(PointersAtDefault(*window));

    ClickRow(2);
    ClickRow(1);
    EXPECT_EQ(Panel(2), QStringLiteral("Displaying details for Alter Self - UPDATED"));
    EXPECT_EQ(BoxText("txt_Range"), QStringLiteral("30 feet"));
}

TEST_F(DetailsTest, SaveFindsARowWithBlanksAroundItsName) {
    ClickRow(2);
    TypeInto("txt_Range", "Saved range");
    ClickToolbar("Save");
    // The row's text as listed, blanks included, then one space.
    EXPECT_EQ(Panel(2), QStringLiteral(" Padded Name  has been updated for Import"));
    EXPECT_EQ(Record(2).Fetch_Spell_Range(), QStringLiteral("Saved range"));
    EXPECT_TRUE(Record(2).WasUpdated());
    ClickRow(2);
    EXPECT_EQ(Panel(2), QStringLiteral("Displaying details for Padded Name - UPDATED"));
}

TEST_F(DetailsTest, SaveUpdatesEveryRecordOfTheName) {
    ClickRow(7);
    TypeInto("txt_Range", "Both twins");
    ClickToolbar("Save");
    EXPECT_EQ(Record(6).Fetch_Spell_Range(), QStringLiteral("Both twins"));
    EXPECT_EQ(Record(7).Fetch_Spell_Range(), QStringLiteral("Both twins"));
}

TEST_F(DetailsTest, SaveWithoutASchoolIsRefused) {
    ClickRow(8);  // No Picks: no school selected
    TypeInto("txt_Range", "Never saved");
    ClickToolbar("Save");
    EXPECT_EQ(TakeMessages(), QStringList{"You must select at least one School"});
    EXPECT_EQ(Panel(2), QString());
    EXPECT_EQ(Record(8).Fetch_Spell_Range(), QString());
    EXPECT_FALSE(Record(8).WasUpdated());
}

TEST_F(DetailsTest, SaveWithoutASelectedSpellFailsThroughItsHandler) {
    Open(Data("Empty.spel"));
    SelectSchools({"Alteration"});
    ClickToolbar("Save");
    const QStringList messages = TakeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_FALSE(messages.first().isEmpty());
    EXPECT_EQ(Panel(2), QString());
    EXPECT_TRUE(PointersAtDefault(*window));
}

TEST_F(DetailsTest, EveryUnitARecordCanHoldIsShownAndSavedUnchanged) {
    Open(Data("Units.spel"));
    struct UnitCase {
        QString stored;  // as the reader keeps it
        QString entry;   // as the list shows it
    };
    const std::vector<UnitCase> cases = {
        {"Segment(s)", "Segment(s)"},
        {"Round(s)", "Round(s)"},
        {"Turn(s)", "Turn(s)"},
        {"Hours(s)", "Hour(s)"},
        {"Day(s)", "Day(s)"},
        {"Special", "Special"},
        // Not one of the files' words: the reader keeps no unit.
        {"", ""},
    };
    for (int row = 1; row <= static_cast<int>(cases.size()); ++row) {
        const UnitCase& c = cases[static_cast<std::size_t>(row - 1)];
        SCOPED_TRACE(c.stored.toStdString());
        ClickRow(row);
        EXPECT_TRUE(TakeMessages().isEmpty());
        EXPECT_EQ(Record(row).Fetch_Spell_Casting_Time_Type(), c.stored);
        EXPECT_EQ(DropDownText("cbo_CT"), c.entry);
        ClickToolbar("Save");  // Alteration is selected
        EXPECT_EQ(Record(row).Fetch_Spell_Casting_Time_Type(), c.stored) << "saved back unchanged";
    }
    // Choosing the hours entry stores the files' word.
    ClickRow(1);
    Control<ChooseOnlyComboBox>("cbo_CT")->SetText("Hour(s)");
    ClickToolbar("Save");
    EXPECT_EQ(Record(1).Fetch_Spell_Casting_Time_Type(), QStringLiteral("Hours(s)"));
}

}  // namespace

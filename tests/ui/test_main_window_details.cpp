// SPDX-License-Identifier: GPL-3.0-or-later
// The details panel: what a row's spell shows, and what Save puts back.
#include "WindowFixture.h"

#include "model/TW_Spell.h"
#include "ui/toolkit/ChooseOnlyComboBox.h"
#include "ui/toolkit/MultiSelectListBox.h"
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
        // Schools differing in case or blanks, or unknown, are the spell's own:
        // listed after the library's, as written, and chosen.
        {9,
         "Displaying details for Odd Schools",
         "V,S",
         "10 yards",
         "1",
         "Round(s)",
         {"Abjuration", "alteration", " Necromancy", "Unknown School"},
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

using Answer = ModalAnswers::SaveAnswer;

struct LeaveCase {
    const char* name;
    Answer answer;
    int shownRow;        // the row shown afterwards
    QString shownRange;  // what its range box holds
    QString savedRange;  // Alter Self's record
    QStringList messages;
};

// Typed corrections are not lost: another row asks first.
TEST_F(DetailsTest, AnotherRowAsksWhetherToSaveTheChanges) {
    const QString asked = QStringLiteral("Save the changes to the spell \"Alter Self\"?");
    const std::vector<LeaveCase> cases = {
        {"saved", Answer::Save, 3, "10 yards", "120 feet", {asked}},
        {"discarded", Answer::Discard, 3, "10 yards", "Touch", {asked}},
        {"stayed", Answer::Cancel, 1, "120 feet", "Touch", {asked}},
    };
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartWindow(Data("Edges.spel"));
        ClickRow(1);
        TypeInto("txt_Range", "120 feet");
        ModalAnswers::QueueSaveAnswer(c.answer);
        ClickRow(3);
        EXPECT_EQ(TakeMessages(), c.messages);
        EXPECT_EQ(List().SelectedIndex(), c.shownRow);
        EXPECT_EQ(Panel(1), QStringLiteral("%1 of 9").arg(c.shownRow));
        EXPECT_EQ(BoxText("txt_Range"), c.shownRange);
        EXPECT_EQ(Record(1).Fetch_Spell_Range(), c.savedRange);
        EXPECT_EQ(Record(1).WasUpdated(), c.answer == Answer::Save);
        EXPECT_TRUE(PointersAtDefault(*window));
    }
    // Stayed: the changes are still there to be saved, and asked about again.
    ModalAnswers::QueueSaveAnswer(Answer::Save);
    ClickRow(2);
    EXPECT_EQ(TakeMessages(), QStringList{asked});
    EXPECT_EQ(Record(1).Fetch_Spell_Range(), QStringLiteral("120 feet"));
    EXPECT_EQ(Panel(2), QStringLiteral("Displaying details for Padded Name"));
}

struct EditCase {
    const char* name;
    std::function<void()> edit;
    bool asks;
};

// An edit is what the person changes; what the panel shows of the stored spell
// is none, though the hours unit is named otherwise in the list.
TEST_F(DetailsTest, OnlyThePersonsChangesAreAskedAbout) {
    const std::vector<EditCase> cases = {
        {"nothing changed", [] {}, false},
        {"range typed", [this] { QTest::keyClicks(Control<TextBox>("txt_Range"), "0"); }, true},
        {"unit chosen",
         [this] {
             auto* units = Control<ChooseOnlyComboBox>("cbo_CT");
             units->setFocus();
             QTest::keyClick(units, Qt::Key_Up);
         },
         true},
        {"description typed", [this] { QTest::keyClicks(Control<RichTextBox>("txt_Desc"), "!"); },
         true},
        {"school clicked", [this] { SelectSchools({"Abjuration"}); }, true},
        {"saved", [this] { ClickToolbar("Save"); }, false},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClickRow(3);  // Lantern: its stored "Hours(s)" shows as "Hour(s)"
        ASSERT_EQ(DropDownText("cbo_CT"), QStringLiteral("Hour(s)"));
        c.edit();
        if (c.asks) ModalAnswers::QueueSaveAnswer(Answer::Discard);
        ClickRow(1);
        EXPECT_EQ(TakeMessages(), c.asks ? QStringList{"Save the changes to the spell \"Lantern\"?"}
                                         : QStringList());
        EXPECT_EQ(Panel(2), QStringLiteral("Displaying details for Alter Self"));
    }
    // Clicking the changed spell's own row keeps the changes, unasked.
    TypeInto("txt_Range", "Kept");
    ClickRow(1);
    EXPECT_EQ(BoxText("txt_Range"), QStringLiteral("Kept"));
    EXPECT_TRUE(TakeMessages().isEmpty());
}

struct LeaveByCase {
    const char* name;
    std::function<void()> leave;
    Answer answer;
    bool left;  // the spell was left (the file replaced, the import run, the window closed)
};

// Open, Import and closing the window leave the spell too.
TEST_F(DetailsTest, OpenImportAndCloseAskFirst) {
    const auto open = [this] { Open(Data("Units.spel")); };
    const auto import = [this] { ClickToolbar("Import"); };
    const auto close = [this] { window->close(); };
    const std::vector<LeaveByCase> cases = {
        {"open, stayed", open, Answer::Cancel, false},
        {"open, discarded", open, Answer::Discard, true},
        {"import, stayed", import, Answer::Cancel, false},
        {"import, saved", import, Answer::Save, true},
        {"import, discarded", import, Answer::Discard, true},
        {"close, stayed", close, Answer::Cancel, false},
        {"close, discarded", close, Answer::Discard, true},
    };
    for (const LeaveByCase& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        library.reset();  // the old library goes before a new one is made
        library = std::make_unique<TestLibrary>(TestLibrary::Options{.engine = LibraryEngine()});
        StartWindow(Data("Edges.spel"));
        ClickRow(1);
        TypeInto("txt_Range", "120 feet");
        ModalAnswers::QueueSaveAnswer(c.answer);
        c.leave();
        EXPECT_EQ(TakeMessages(), QStringList{"Save the changes to the spell \"Alter Self\"?"});
        const bool opened = Caption().endsWith(QStringLiteral("Units.spel)"));
        const bool imported =
            library->Query("Select count(*) from Spells") != Rows({{QStringLiteral("0")}});
        const bool closed = !window->isVisible();
        EXPECT_EQ(opened || imported || closed, c.left);
        if (!c.left) {
            EXPECT_EQ(BoxText("txt_Range"), QStringLiteral("120 feet"));
        }
        if (imported) {
            // The import takes the spell as saved, or as stored when the changes were given up.
            EXPECT_EQ(library->Query("Select Range from Spells Where Name = 'Alter Self'"),
                      Rows({{c.answer == Answer::Save ? QStringLiteral("120 feet")
                                                      : QStringLiteral("Touch")}}));
            EXPECT_EQ(BoxText("txt_Range"), Record(1).Fetch_Spell_Range());
        }
    }
}

// A client's read waits on no question: it replaces the spell and its changes,
// and says so.
TEST_F(DetailsTest, AClientsReadDiscardsTheChangesAndSaysSo) {
    const std::vector<std::pair<const char*, std::function<void(Frm_Main&)>>> reads = {
        {"reader", [](Frm_Main& w) { w.ReadForClient(SpellFile, Data("Units.spel")); }},
        {"ShowFile", [](Frm_Main& w) { w.OpenCommandFileForClient(Data("Units.spel")); }},
    };
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        StartWindow(Data("Edges.spel"));
        ClickRow(1);
        TypeInto("txt_Range", "120 feet");
        read(*window);
        EXPECT_TRUE(TakeMessages().isEmpty());
        EXPECT_EQ(Panel(2), QStringLiteral("Unsaved changes to Alter Self were discarded"));
        EXPECT_TRUE(Caption().endsWith(QStringLiteral("Units.spel)")));
        ClickRow(1);  // nothing is left to ask about
        EXPECT_TRUE(TakeMessages().isEmpty());
    }
    // Without changes, the read says what any read says.
    window->ReadForClient(SpellFile, Data("Edges.spel"));
    EXPECT_EQ(Panel(2), QStringLiteral("Displaying details for Alter Self"));
}

class OwnSchoolsTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        StartWindow(Data("OwnSchools.spel"));
    }

    struct Entry {
        QString text;
        bool selected;
        bool own;  // marked as not the library's
        bool operator==(const Entry&) const = default;
    };
    // The entries after the library's 23.
    std::vector<Entry> OwnEntries() const {
        auto* list = Control<MultiSelectListBox>("lst_Schools");
        std::vector<Entry> entries;
        for (int i = 23; i < list->ListCount(); ++i) {
            const QListWidgetItem* item = list->item(i);
            const bool marked =
                item->font().italic() &&
                item->toolTip() == QStringLiteral("Not in the library's list of schools");
            entries.push_back({item->text(), item->isSelected(), marked});
        }
        return entries;
    }
};

struct OwnCase {
    int row;
    std::vector<const char*> own;  // listed after the library's, chosen
    QStringList chosen;            // every chosen entry, in list order
    QStringList saved;             // the schools after Save with nothing touched
};

// The library's list lacks a spell's school: it is shown after the library's,
// marked, chosen, and kept by Save with its name unchanged.
TEST_F(OwnSchoolsTest, ASpellsOwnSchoolsAreShownAndKept) {
    const std::vector<OwnCase> cases = {
        {1, {"Evocation"}, {"Evocation"}, {"Evocation"}},
        // Once each, after the library's entries.
        {2,
         {"Conjuration", "Evocation"},
         {"Alteration", "Conjuration", "Evocation"},
         {"Alteration", "Conjuration", "Evocation"}},
        // Another spell takes the last one's own schools away.
        {3, {}, {"Alteration"}, {"Alteration"}},
    };
    for (const OwnCase& c : cases) {
        SCOPED_TRACE(c.row);
        ClickRow(c.row);
        std::vector<Entry> expected;
        for (const char* school : c.own) expected.push_back({school, true, true});
        EXPECT_EQ(OwnEntries().size(), expected.size());
        EXPECT_TRUE(OwnEntries() == expected);
        EXPECT_EQ(SelectedSchools(), c.chosen);
        TypeInto("txt_Range", "120 feet");
        ClickToolbar("Save");
        EXPECT_TRUE(TakeMessages().isEmpty()) << "no school to choose first";
        EXPECT_EQ(*Record(c.row).Fetch_Spell_Schools_Collection(), c.saved);
        EXPECT_EQ(Record(c.row).Fetch_Spell_Range(), QStringLiteral("120 feet"));
    }
    // A school the person clears is theirs to drop.
    ClickRow(2);
    SelectSchools({"Conjuration"});
    ClickToolbar("Save");
    EXPECT_EQ(*Record(2).Fetch_Spell_Schools_Collection(),
              QStringList({"Alteration", "Evocation"}));
    ClickRow(2);
    EXPECT_TRUE((OwnEntries() == std::vector<Entry>{{"Evocation", true, true}}));
}

TEST_F(DetailsTest, TypingIsBoundedButStoredValuesAreSavedWhole) {
    ClickRow(4);  // Long Range: range and casting time longer than their limits
    TypeInto("txt_AOE", QString(60, u'a'));
    EXPECT_EQ(BoxText("txt_AOE"), QString(45, u'a'));
    TypeInto("txt_CT", QStringLiteral("1234567"));
    EXPECT_EQ(BoxText("txt_CT"), QStringLiteral("12345"));
    ModalAnswers::QueueSaveAnswer(ModalAnswers::SaveAnswer::Discard);
    ClickRow(3);
    EXPECT_EQ(TakeMessages(), QStringList{"Save the changes to the spell \"Long Range\"?"});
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

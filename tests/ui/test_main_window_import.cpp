// SPDX-License-Identifier: GPL-3.0-or-later
// Save and Import end to end, into a new library: what a new user does with
// each example file, and the spellbook options in every combination.
#include "WindowFixture.h"

#include "library/Database.h"
#include "library/engine/LibraryFile.h"
#include "model/MousePointer.h"
#include "model/WorkProgress.h"
#include "ui/toolkit/ChooseOnlyComboBox.h"
#include "ui/toolkit/MultiSelectListBox.h"
#include "ui/toolkit/ReportListModel.h"
#include "ui/toolkit/ReportListView.h"
#include "ui/toolkit/StatusBar.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

namespace {

class ImportTest : public WindowFixture {
protected:
    QStringList Spells() const {
        return library->Column("Select \"Name\" from \"Spells\" Order by rowid");
    }
    QString SpellColumn(const QString& name, const QString& column) const {
        const QStringList rows =
            library->Column(QStringLiteral("Select \"%1\" from \"Spells\" where \"Name\" = '%2'")
                                .arg(column, name));
        return rows.size() == 1 ? rows.first() : QStringLiteral("<%1 rows>").arg(rows.size());
    }
    QStringList Schools(const QString& name) const {
        return library->Column(QStringLiteral("Select \"Sphere\" from \"SpellandSphere\" where "
                                              "\"Name\" = '%1' Order by rowid")
                                   .arg(name));
    }
};

// The same on a library of a file of one's own and on one that the group
// shares on a server.
class ImportOnEngine : public ImportTest, public ::testing::WithParamInterface<Engine> {
protected:
    Engine LibraryEngine() const override { return GetParam(); }
};

// Only a library on a server has a session to lose.
class ImportOnServer : public ImportOnEngine {};

// The server ends the window's session, as a restart does; the next Import
// connects again and goes on as if nothing had happened.
TEST_P(ImportOnServer, ImportGoesOnAfterTheServerEndedTheWindowsSession) {
    StartWindow(Example("Arcane.spel"));
    // The row marks read on a connection of their own; once they are in, the
    // window's own session is the one left to end.
    const QModelIndex first = List().Model().index(0, 0);
    for (int i = 0; i < 2000 && !first.data(Qt::ToolTipRole).isValid(); ++i) QTest::qWait(5);
    ASSERT_TRUE(first.data(Qt::ToolTipRole).isValid()) << "the marks never came";
    const QString others = QStringLiteral(
        "FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()");
    ASSERT_FALSE(library->Column("SELECT pid " + others).isEmpty())
        << "the window holds no session";
    library->Exec("SELECT pg_terminate_backend(pid) " + others);
    for (int tries = 0; tries < 600 && !library->Column("SELECT pid " + others).isEmpty(); ++tries)
        QThread::msleep(50);
    ASSERT_TRUE(library->Column("SELECT pid " + others).isEmpty());

    ClickToolbar("Import");
    EXPECT_TRUE(TakeMessages().isEmpty());
    EXPECT_EQ(Panel(2), QStringLiteral("Checked Spells Imported"));
    EXPECT_EQ(Spells().size(), 5);
}

TEST_P(ImportOnEngine, ReadCorrectAndImportASpellFile) {
    StartWindow();
    Open(Example("Arcane.spel"));
    ASSERT_EQ(List().Count(), 5);
    EXPECT_EQ(Panel(2), QStringLiteral("Displaying details for Ember Lattice"));

    // Correct a spell: its range, and one more school.
    ClickRow(2);
    EXPECT_EQ(SelectedSchools(), QStringList{"Divination"});
    TypeInto("txt_Range", "Ten feet");
    SelectSchools({"Abjuration"});
    ClickToolbar("Save");
    EXPECT_EQ(Panel(2), QStringLiteral("Whisper of Thorns has been updated for Import"));

    // Leave one spell out, and import.
    ClickCheckBox(3);
    EXPECT_FALSE(List().Checked(3));
    ClickToolbar("Import");
    EXPECT_EQ(Panel(2), QStringLiteral("Checked Spells Imported"));
    EXPECT_TRUE(TakeMessages().isEmpty());
    EXPECT_TRUE(PointersAtDefault(*window));

    EXPECT_EQ(Spells(), QStringList({"Ember Lattice", "Whisper of Thorns", "Chorus of Bees",
                                     "Stone Lantern"}));
    EXPECT_EQ(SpellColumn("Whisper of Thorns", "Range"), QStringLiteral("Ten feet"));
    EXPECT_EQ(Schools("Whisper of Thorns"), QStringList({"Abjuration", "Divination"}));
    EXPECT_EQ(SpellColumn("Stone Lantern", "Casting Time Type"), QStringLiteral("Hours(s)"));
    EXPECT_EQ(Schools("Ember Lattice"), QStringList({"Invocation/Evocation", "Alteration"}));

    // Importing again overwrites, and adds nothing twice.
    ClickRow(1);
    TypeInto("txt_Range", "Forty yards");
    ClickToolbar("Save");
    ModalAnswers::QueueReplaceAnswer(ModalAnswers::ReplaceAnswer::Replace);
    ClickToolbar("Import");
    EXPECT_EQ(TakeMessages(),
              QStringList{"1 checked spell would replace a stored spell that differs.\n\n"
                          "Replace, leave as stored, or cancel the import?"});
    EXPECT_EQ(Spells().size(), 4);
    EXPECT_EQ(SpellColumn("Ember Lattice", "Range"), QStringLiteral("Forty yards"));
}

struct ReplaceCase {
    const char* name;
    ModalAnswers::ReplaceAnswer answer;
    QString status;  // empty: as it was before the import
    bool kept;       // the stored spells that differ are as they were
    QStringList spells;
};

// Stored spells that differ from the checked ones are replaced only as the
// answer says, and the question is put before the import holds the library:
// on a server no session of the window holds more than a reader's lock while
// it is up (the row marks may be reading).
TEST_P(ImportOnEngine, CheckedSpellsThatDifferAreReplacedAsAnswered) {
    using Answer = ModalAnswers::ReplaceAnswer;
    const QStringList all = {"Ember Lattice", "Whisper of Thorns", "Gloom Ward", "Chorus of Bees",
                             "Stone Lantern"};
    const QStringList allButLantern = all.mid(0, 4);
    const std::vector<ReplaceCase> cases = {
        {"replace", Answer::Replace, "Checked Spells Imported: 1 added, 4 replaced, 0 left alone",
         false, all},
        {"leave", Answer::Leave, "Checked Spells Imported: 1 added, 2 replaced, 2 left alone", true,
         all},
        {"cancel", Answer::Cancel, "", true, allButLantern},
    };
    StartWindow(Example("Arcane.spel"));
    ClickToolbar("Import");  // all new: nothing to ask
    ClickToolbar("Import");  // all the same: nothing to ask
    EXPECT_TRUE(TakeMessages().isEmpty());
    EXPECT_EQ(Panel(2), QStringLiteral("Checked Spells Imported"));
    // Locks beyond a reader's: a writer's, or the writers' lock an import takes.
    const QString writing = QStringLiteral(
        "SELECT count(*) FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
        "WHERE a.datname = current_database() AND l.pid <> pg_backend_pid() "
        "AND l.locktype <> 'virtualxid' AND l.mode <> 'AccessShareLock'");
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        library->Exec(
            "Update \"Spells\" set \"Range\" = 'Stored' where \"Name\" in "
            "('Ember Lattice', 'Gloom Ward')");
        library->Exec("Delete from \"SpellandSphere\" where \"Name\" = 'Stone Lantern'");
        library->Exec("Delete from \"Spells\" where \"Name\" = 'Stone Lantern'");
        QStringList busyWhileAsked;
        if (LibraryEngine() == Engine::Server)
            ModalAnswers::WhenShown([&] { busyWhileAsked = library->Column(writing); });
        ModalAnswers::QueueReplaceAnswer(c.answer);
        const QString before = Panel(2);
        ClickToolbar("Import");
        ModalAnswers::WhenShown(nullptr);
        EXPECT_EQ(TakeMessages(),
                  QStringList{"2 checked spells would replace stored spells that differ.\n\n"
                              "Replace, leave as stored, or cancel the import?"});
        if (LibraryEngine() == Engine::Server) {
            EXPECT_EQ(busyWhileAsked, QStringList{"0"});
        }
        EXPECT_EQ(Panel(2), c.status.isEmpty() ? before : c.status);
        EXPECT_EQ(SpellColumn("Ember Lattice", "Range"),
                  c.kept ? QStringLiteral("Stored") : QStringLiteral("30 yards"));
        EXPECT_EQ(SpellColumn("Gloom Ward", "Range"),
                  c.kept ? QStringLiteral("Stored") : QStringLiteral("0"));
        EXPECT_EQ(Spells(), c.spells);
        EXPECT_TRUE(PointersAtDefault(*window));
    }
    // A spell left out of the import is not asked about.
    ClickCheckBox(1);
    ClickCheckBox(3);
    ClickToolbar("Import");
    EXPECT_TRUE(TakeMessages().isEmpty());
    EXPECT_EQ(Panel(2), QStringLiteral("Checked Spells Imported"));
    EXPECT_EQ(ModalAnswers::UnexpectedDialogs(), 0);
}

struct MarkCase {
    int row;  // from 1
    QString toolTip;
    QColor background;
};

// Each row tells, in its tool tip and its first cell's colour, how the library
// holds its spell; an import brings the marks up to date.
TEST_P(ImportOnEngine, RowsAreMarkedByHowTheLibraryHoldsTheirSpells) {
    const auto mark = [this](int row, int role, int column = 0) {
        return List().Model().data(List().Model().index(row - 1, column), role);
    };
    const auto waitForMarks = [&] {
        for (int i = 0; i < 2000 && !mark(1, Qt::ToolTipRole).isValid(); ++i) QTest::qWait(5);
        ASSERT_TRUE(mark(1, Qt::ToolTipRole).isValid()) << "the marks never came";
    };
    StartWindow(Example("Arcane.spel"));
    waitForMarks();
    EXPECT_EQ(mark(1, Qt::ToolTipRole).toString(), QStringLiteral("Not in the library"));
    ClickToolbar("Import");
    library->Exec(
        "Update \"Spells\" set \"Range\" = 'Stored', \"Description\" = 'Other' "
        "where \"Name\" = 'Ember Lattice'");
    library->Exec("Delete from \"SpellandSphere\" where \"Name\" = 'Gloom Ward'");
    library->Exec("Delete from \"Spells\" where \"Name\" = 'Stone Lantern'");
    Open(Example("Arcane.spel"));
    waitForMarks();
    const QColor differs(0xff, 0xe0, 0xa8);
    const QColor absent(0xd8, 0xf0, 0xd0);
    const std::vector<MarkCase> cases = {
        {1, "Stored spell differs in: range, description", differs},
        {2, "Same as the library's", QColor()},
        {3, "Stored spell differs in: schools", differs},
        {5, "Not in the library", absent},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(List().Model().Text(c.row - 1, 0), Record(c.row).Fetch_Spell_Name());
        EXPECT_EQ(mark(c.row, Qt::ToolTipRole).toString(), c.toolTip);
        EXPECT_EQ(mark(c.row, Qt::ToolTipRole, 2).toString(), c.toolTip);
        EXPECT_EQ(mark(c.row, Qt::BackgroundRole).value<QColor>(), c.background);
        EXPECT_FALSE(mark(c.row, Qt::BackgroundRole, 1).isValid()) << "only the first cell";
        EXPECT_EQ(mark(c.row, Qt::DisplayRole, 1).toString(), List().Model().Text(c.row - 1, 1));
    }

    ModalAnswers::QueueReplaceAnswer(ModalAnswers::ReplaceAnswer::Replace);
    ClickToolbar("Import");
    EXPECT_EQ(TakeMessages().size(), 1);  // the question, whose words ImportOnEngine tests
    EXPECT_FALSE(mark(1, Qt::ToolTipRole).isValid()) << "old marks kept while the new are read";
    waitForMarks();
    for (const int row : {1, 3, 5})
        EXPECT_EQ(mark(row, Qt::ToolTipRole).toString(), QStringLiteral("Same as the library's"));
}

// Without a library the rows carry no mark.
TEST_F(ImportTest, WithoutALibraryRowsAreUnmarked) {
    library->MakeMissing();
    ModalAnswers::QueueQuestionAnswer(false);
    StartWindow(Example("Arcane.spel"));
    TakeMessages();
    QTest::qWait(50);
    for (int row = 0; row < List().Count(); ++row) {
        EXPECT_FALSE(List().Model().data(List().Model().index(row, 0), Qt::ToolTipRole).isValid());
        EXPECT_FALSE(
            List().Model().data(List().Model().index(row, 0), Qt::BackgroundRole).isValid());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportOnEngine, ::testing::ValuesIn(Engines),
                         [](const auto& p) { return EngineName(p.param); });
INSTANTIATE_TEST_SUITE_P(Engines, ImportOnServer, ::testing::Values(Engine::Server),
                         [](const auto& p) { return EngineName(p.param); });

// Counts the paint events a widget receives.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

// While the import walks the spells, status panel 2 counts them and is drawn
// at once; the import's own message still ends it. The reports start with the
// first spell here, where they would wait a second.
TEST_F(ImportTest, ALongImportCountsItsSpellsInStatusPanel2) {
    StartWindow(Example("Arcane.spel"));
    ASSERT_EQ(List().Count(), 5);
    PaintCount painted(*Control<StatusBar>("SB")->Panel(2));
    struct Seen {
        QString text;
        int paints;
    };
    std::vector<Seen> seen;
    qputenv(WorkProgress::QuietVariable, "0");
    Database::SetWriteHook([&](const QString& table, const QStringList&) {
        if (table == u"Spells") seen.push_back({Panel(2), painted.count});
    });
    ClickToolbar("Import");
    Database::SetWriteHook(nullptr);
    qunsetenv(WorkProgress::QuietVariable);

    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].text, QStringLiteral("Importing Checked Spells..."));
    // Each count is drawn when it is made; later ones come at most a few times a second.
    EXPECT_EQ(seen[1].text, QStringLiteral("Importing 1 of 5 spells..."));
    EXPECT_GT(seen[1].paints, seen[0].paints);
    const QRegularExpression counted(QStringLiteral("^Importing [1-4] of 5 spells\\.\\.\\.$"));
    for (std::size_t i = 2; i < seen.size(); ++i)
        EXPECT_TRUE(counted.match(seen[i].text).hasMatch()) << seen[i].text.toStdString();
    EXPECT_EQ(Panel(2), QStringLiteral("Checked Spells Imported"));
    EXPECT_EQ(Spells().size(), 5);
    EXPECT_TRUE(TakeMessages().isEmpty());
}

struct Options {
    bool replaceList;
    bool replaceDetails;
    bool overwrite;
};

TEST_F(ImportTest, SpellbookOptionsInEveryCombination) {
    for (int bits = 0; bits < 8; ++bits) {
        const Options o{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
        SCOPED_TRACE(testing::Message() << "replace list " << o.replaceList << ", details "
                                        << o.replaceDetails << ", overwrite " << o.overwrite);
        window.reset();
        library.reset();  // first: it takes its settings out of the environment
        library = std::make_unique<TestLibrary>();
        StartWindow(Data("Padded.sbok"));

        // A first import with the options as they start: all three checked.
        ClickToolbar("Import");
        ASSERT_EQ(Panel(2), QStringLiteral("Spellbook Imported"))
            << TakeMessages().join(";").toStdString();
        ASSERT_EQ(library->Query("Select Spellbook, Lvl, Race, Class, Fourth from SpellCasters"),
                  Rows({{"Grimoire of Ash", "7", "Elf", "Mage", "1"}}));
        ASSERT_EQ(library->Column("Select SpellName from Spellbook Order by rowid").size(), 3);
        EXPECT_EQ(shown.header.Name(), QStringLiteral("Grimoire of Ash"))
            << "the panel's trimmed name";

        // Then: a new level and an emptied 4th entry, one spell left out, one corrected.
        TypeInto("txt_Level", " 8 ");  // reaches the library trimmed
        TypeInto("txt_4", "");
        ClickCheckBox(3);
        ClickRow(1);
        TypeInto("txt_Range", "Edited");
        ClickToolbar("Save");
        if (!o.replaceList) Choose("Menu_Spellbook_Replace");
        if (!o.replaceDetails) Choose("Menu_Spellbook_Replace_Details");
        if (!o.overwrite) Choose("Menu_Spellbook_Overwrite");
        EXPECT_EQ(Action("Menu_Spellbook_Replace")->isChecked(), o.replaceList);
        EXPECT_EQ(Action("Menu_Spellbook_Replace_Details")->isChecked(), o.replaceDetails);
        EXPECT_EQ(Action("Menu_Spellbook_Overwrite")->isChecked(), o.overwrite);

        ClickToolbar("Import");
        EXPECT_EQ(Panel(2), QStringLiteral("Spellbook Imported"));
        EXPECT_TRUE(TakeMessages().isEmpty());
        EXPECT_EQ(library->Column("Select SpellName from Spellbook Order by rowid"),
                  o.replaceList ? QStringList({"Shield Of Ash", "Wind Ward"})
                                : QStringList({"Shield Of Ash", "Wind Ward", "Mist Step"}));
        EXPECT_EQ(library->Query("Select Lvl, Fourth from SpellCasters"),
                  Rows({o.replaceDetails ? QStringList{"8", ""} : QStringList{"7", "1"}}));
        EXPECT_EQ(SpellColumn("Shield Of Ash", "Range"),
                  o.overwrite ? QStringLiteral("Edited") : QStringLiteral("10 yards"));
        EXPECT_EQ(Spells().size(), 3);
        EXPECT_TRUE(PointersAtDefault(*window));

        // A second click gives the option back.
        Choose("Menu_Spellbook_Replace");
        EXPECT_EQ(Action("Menu_Spellbook_Replace")->isChecked(), !o.replaceList);
    }
}

TEST_F(ImportTest, ImportDoesNothingWithoutSpellsToImport) {
    struct Case {
        const char* label;
        QString open;  // empty: no file opened
    };
    const std::vector<Case> cases = {
        {"no file yet", ""}, {"a file without spells", Data("Empty.spel")},
        // After a refused type Import writes the file still shown: the table of
        // entries and outcomes in test_main_window_shown_file.cpp.
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StartWindow();
        if (!c.open.isEmpty()) Open(c.open);
        TakeMessages();
        const QString status = Panel(2);
        ClickToolbar("Import");
        EXPECT_TRUE(TakeMessages().isEmpty());
        EXPECT_EQ(Panel(2), status);
        EXPECT_TRUE(Spells().isEmpty());
    }

    // With every row cleared the import runs and imports nothing.
    StartWindow(Example("Arcane.spel"));
    Choose("PopUp_UnCheck");
    ClickToolbar("Import");
    EXPECT_EQ(Panel(2), QStringLiteral("Checked Spells Imported"));
    EXPECT_TRUE(Spells().isEmpty());
}

// Without a library the load asks once whether to make one. Answered No, the
// viewer shows, corrects and sorts spells, and Save and Import say why they
// cannot work; answered Yes, the library is made with the standard schools.
TEST_F(ImportTest, WithoutALibraryTheViewerAsksOnceAndWorksWithoutIt) {
    library->MakeMissing();
    for (const QString& file : {Example("Arcane.spel"), Example("Maelle.sbok")}) {
        SCOPED_TRACE(file.toStdString());
        MousePointer::SetScreen(MousePointer::Hourglass);  // as the start-up shows the window
        ModalAnswers::QueueQuestionAnswer(false);
        StartWindow(file);
        MousePointer::SetScreen(MousePointer::Default);
        const QStringList atLoad = TakeMessages();
        ASSERT_EQ(atLoad.size(), 1) << atLoad.join(u';').toStdString();
        EXPECT_EQ(atLoad.first(),
                  QStringLiteral("There is no spell library at \"%1\" yet. Create it now, with the "
                                 "standard schools?\n\nWithout a library, spells can be shown and "
                                 "corrected but not imported.")
                      .arg(library->MissingPath()));
        EXPECT_FALSE(QFileInfo::exists(library->MissingPath()));
        EXPECT_EQ(Control<MultiSelectListBox>("lst_Schools")->ListCount(), 0);
        EXPECT_EQ(Control<ChooseOnlyComboBox>("cbo_CT")->ListCount(), 6);
        EXPECT_EQ(Control<ChooseOnlyComboBox>("cbo_Components")->ListCount(), 7);
        ASSERT_EQ(List().Count(), 3 + (file.endsWith("spel") ? 2 : 0));
        EXPECT_EQ(window->windowTitle(), "Tomewright Viewer (" + file + ")");
        EXPECT_EQ(BoxText("txt_Range"), Record(1).Fetch_Spell_Range());
        EXPECT_EQ(DropDownText("cbo_Components"), Record(1).Fetch_Spell_Components());
        ClickHeader(1);
        EXPECT_TRUE(TakeMessages().isEmpty());

        for (const char* button : {"Save", "Import"}) {
            ClickToolbar(button);
            const QStringList messages = TakeMessages();
            ASSERT_EQ(messages.size(), 1) << button;
            EXPECT_EQ(messages.first(),
                      QStringLiteral("The spell library \"%1\" does not exist. \"tw-library "
                                     "create\" makes a new library.")
                          .arg(library->MissingPath()));
            EXPECT_EQ(Panel(2), QString());
            EXPECT_TRUE(PointersAtDefault(*window));
        }
    }

    ModalAnswers::QueueQuestionAnswer(true);
    StartWindow(Example("Arcane.spel"));
    const QStringList asked = TakeMessages();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(library->MissingPath()));
    EXPECT_EQ(Control<MultiSelectListBox>("lst_Schools")->ListCount(),
              LibraryFile::StandardSchools().size());
    ClickToolbar("Import");
    EXPECT_TRUE(TakeMessages().isEmpty());
    EXPECT_EQ(Panel(2), QStringLiteral("Checked Spells Imported"));
}

}  // namespace

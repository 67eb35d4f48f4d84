// SPDX-License-Identifier: GPL-3.0-or-later
// The library window over a library the main window filled: its filters
// against the library's own read-back, a spellbook in list order, export and
// spell cards, a refresh after an import, and the state file it keeps.
#include "WindowFixture.h"

#include "ProcessRun.h"
#include "library/LibraryReader.h"
#include "library/TW_Library.h"
#include "library/engine/DbConnection.h"
#include "library/engine/LibraryEngine.h"
#include "library/engine/LibraryFile.h"
#include "ui/library/LibrarySpellModel.h"
#include "ui/library/LibraryWindow.h"
#include "ui/library/LibraryWindowState.h"
#include "ui/toolkit/ModalAnswers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeWidget>

#include <algorithm>

#include <sys/resource.h>
#include <csignal>

namespace {

const QString Grimoire = QStringLiteral("Grimoire of Maëlle");

class LibraryWindowTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_TRUE(m_state.isValid());
        m_oldState = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", m_state.path().toUtf8());
    }
    void TearDown() override {
        WindowFixture::TearDown();
        qputenv("XDG_STATE_HOME", m_oldState);
    }

    // The main window imports both examples: five spells and one spellbook.
    void FillLibrary() {
        StartWindow(Example("Arcane.spel"));
        ClickToolbar("Import");
        Open(Example("Maelle.sbok"));
        ClickToolbar("Import");
        ASSERT_TRUE(TakeMessages().isEmpty());
    }
    // File, Browse Library, waiting for the first rows.
    void Browse() {
        Choose("Menu_File_Browse_Library");
        browser = window->findChild<LibraryWindow*>();
        ASSERT_NE(browser, nullptr);
        Settle();
    }
    void Settle() {
        for (int i = 0; i < 2000 && browser->IsBusy(); ++i) QTest::qWait(5);
        ASSERT_FALSE(browser->IsBusy()) << "the library window never answered";
    }
    template <class T>
    T* Part(const char* name) const {
        T* part = browser->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(part, nullptr) << "no control " << name;
        return part;
    }
    void Trigger(const char* action) {
        auto* item = Part<QAction>(action);
        ASSERT_TRUE(item->isEnabled()) << action;
        item->trigger();
    }
    // Types into an empty box, key by key, as a person does.
    void Type(const char* box, const QString& text) {
        auto* edit = Part<QLineEdit>(box);
        edit->clear();
        QTest::keyClicks(edit, text);
        Settle();
    }
    // Clicks the filter box's switch to searching all the text, or back.
    void SearchAllText(bool on) {
        auto* box = Part<QCheckBox>("SearchText");
        if (box->isChecked() != on) QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_EQ(box->isChecked(), on);
        Settle();
    }
    // Clicks a column's header, as a person sorts.
    void ClickColumn(int column) {
        QHeaderView* header = browser->Table().horizontalHeader();
        const QPoint middle(
            header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
        Settle();
    }
    void ChooseRow(const QString& name) {
        const int row = int(Names().indexOf(name));
        ASSERT_GE(row, 0) << name.toStdString();
        browser->Table().selectRow(row);
    }
    void Pick(const char* box, const QString& entry) {
        auto* combo = Part<QComboBox>(box);
        const int at = entry.isEmpty() ? 0 : combo->findText(entry);
        ASSERT_GE(at, 0) << "no entry " << entry.toStdString();
        combo->setCurrentIndex(at);
        Settle();
    }
    QStringList Names() const {
        QStringList names;
        const LibrarySpellModel& model = browser->Model();
        for (int row = 0; row < model.rowCount(); ++row)
            names.append(model.SpellAt(row)->Fetch_Spell_Name());
        return names;
    }
    QString Notice() const {
        const auto* notice = Part<QLabel>("Notice");
        return notice->isHidden() ? QString() : notice->text();
    }
    QString Count() const { return Part<QLabel>("SpellCount")->text(); }
    static QStringList NamesOf(const TW_SpellCollection& spells) {
        QStringList names;
        for (const TW_SpellRef& spell : spells) names.append(spell->Fetch_Spell_Name());
        return names;
    }
    ProcessRun Library(const QStringList& arguments) const {
        return ProcessRun::Run(QStringLiteral(TW_BIN_DIR "/tw-library"), arguments);
    }

    LibraryWindow* browser = nullptr;
    QTemporaryDir m_state;
    QByteArray m_oldState;
};

// What the window shows of a library on either engine.
class LibraryWindowOnEngine : public LibraryWindowTest,
                              public ::testing::WithParamInterface<Engine> {
protected:
    Engine LibraryEngine() const override { return GetParam(); }
};

// Each filter, typed and chosen as a person does, shows what the library's own
// read-back gives for it, in the same order once sorted by name.
TEST_P(LibraryWindowOnEngine, FiltersAgreeWithTheLibrary) {
    FillLibrary();
    Browse();
    ASSERT_EQ(Count(), QStringLiteral("5 of 5 spells"));
    browser->Table().sortByColumn(LibrarySpellModel::NameColumn, Qt::AscendingOrder);
    struct Case {
        const char* title;
        QString name = {};
        QString level = {};
        QString school = {};
        QString caster = {};
        QStringList expected = {};
    };
    // clang-format off
    const Case cases[] = {
        {.title = "a part of the name, any case", .name = "LoOM",
         .expected = {"Gloom Ward"}},
        {.title = "a part found in several", .name = "o",
         .expected = {"Chorus of Bees", "Gloom Ward", "Stone Lantern", "Whisper of Thorns"}},
        {.title = "a level", .level = "1", .expected = {"Stone Lantern", "Whisper of Thorns"}},
        {.title = "a school", .school = "Alteration", .expected = {"Ember Lattice"}},
        {.title = "a caster, case beyond A to Z", .caster = "MAËLLE",
         .expected = {"Stone Lantern", "Whisper of Thorns"}},
        {.title = "a caster without its accent", .caster = "maelle",
         .expected = {"Stone Lantern", "Whisper of Thorns"}},
        {.title = "combined", .name = "th", .level = "1", .caster = "corbin",
         .expected = {"Whisper of Thorns"}},
        {.title = "nothing matching", .name = "Lattice", .school = "Divination", .expected = {}},
        {.title = "no filter", .expected = {"Chorus of Bees", "Ember Lattice", "Gloom Ward",
                                            "Stone Lantern", "Whisper of Thorns"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Type("Filter", c.name);
        Pick("Level", c.level);
        Pick("School", c.school);
        Type("Caster", c.caster);
        SpellFilter filter;
        filter.name = c.name;
        if (!c.level.isEmpty()) filter.level = c.level;
        if (!c.school.isEmpty()) filter.schools = QStringList{c.school};
        filter.caster = c.caster;
        LibraryReader reader(library->Settings());
        EXPECT_EQ(Names(), NamesOf(reader.Spells(filter)));
        EXPECT_EQ(Names(), c.expected);
        EXPECT_EQ(Count(), QStringLiteral("%1 of 5 spells").arg(c.expected.size()));
        EXPECT_EQ(Notice(),
                  c.expected.isEmpty() ? QStringLiteral("No spells match the filter.") : QString());
    }
}

// A library is shown as it is read, in parts: the parts must give the spells
// in the library's own order, names equal but for case in the order stored,
// each with the schools stored under its name in any case.
TEST_P(LibraryWindowOnEngine, ShowsEverySpellInTheLibrarysOrderWithItsSchools) {
    const char* const names[] = {"éclair", "Alpha", "ÉCLAIR", "beta", "alpha", "Zed", "Éclair"};
    // Names equal but for the case of A to Z, as a library made before its
    // names were held unique may hold them.
    library->Exec("Drop index \"TW_Spells_Name\"");
    for (const char* name : names) {
        library->Exec("Insert into \"Spells\" (\"Name\", \"Lvl\") values (?1, '1')",
                      {QString::fromUtf8(name)});
    }
    library->Exec(
        "Insert into \"SpellandSphere\" (\"Name\", \"Sphere\") values ('ALPHA', 'Abjuration'), "
        "('Éclair', 'Divination'), ('zed', 'Necromancy'), ('Zed', 'Alteration')");
    StartWindow();
    Browse();
    LibraryReader reader(library->Settings());
    const TW_SpellCollection stored = reader.Spells();
    ASSERT_EQ(browser->Model().rowCount(), static_cast<int>(stored.size()));
    for (int row = 0; row < browser->Model().rowCount(); ++row) {
        const TW_Spell& inTable = *browser->Model().SpellAt(row);
        EXPECT_EQ(inTable.Fetch_Spell_Name(), stored[std::size_t(row)]->Fetch_Spell_Name()) << row;
        EXPECT_EQ(*inTable.Fetch_Spell_Schools_Collection(),
                  *stored[std::size_t(row)]->Fetch_Spell_Schools_Collection())
            << row;
    }
    // Parts after the first take their schools from the whole school table.
    TW_SpellCollection inParts;
    int parts = 0;
    reader.SpellsInParts(2, [&](TW_SpellCollection part) {
        ++parts;
        inParts.insert(inParts.end(), part.begin(), part.end());
    });
    EXPECT_EQ(parts, 4);
    ASSERT_EQ(inParts.size(), stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(inParts[i]->Fetch_Spell_Name(), stored[i]->Fetch_Spell_Name()) << i;
        EXPECT_EQ(*inParts[i]->Fetch_Spell_Schools_Collection(),
                  *stored[i]->Fetch_Spell_Schools_Collection())
            << i;
    }
    QStringList zed;
    for (int row = 0; row < browser->Model().rowCount(); ++row) {
        if (browser->Model().SpellAt(row)->Fetch_Spell_Name() == u"Zed")
            zed = *browser->Model().SpellAt(row)->Fetch_Spell_Schools_Collection();
    }
    EXPECT_EQ(zed, (QStringList{"Necromancy", "Alteration"}));
}

// Export and spell cards asked for before the library is read act on all of
// it, not on the part that has come: they wait, saying so, and run once it is.
TEST_P(LibraryWindowOnEngine, ExportAndCardsAskedWhileReadingWaitForTheWholeLibrary) {
    FillLibrary();
    struct Case {
        const char* title;
        const char* action;
        const char* file;
        QString expected;
    };
    const Case cases[] = {
        {"export", "Library_Export", "All.spel", "Wrote 5 spells to All.spel"},
        {"spell cards", "Library_Print_Cards", "All.pdf",
         "5 spell cards of 5 spells printed to All.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const QString path = library->FilePath(QString::fromLatin1(c.file));
        if (path.endsWith(u".pdf")) {
            ModalAnswers::QueuePrint({.pdfPath = path, .paper = std::nullopt, .choice = false});
        } else {
            ModalAnswers::QueueFileName(path);
        }
        // The loader's answers reach the window only through its event loop,
        // which has not run yet: the library is being read.
        LibraryWindow reading(library->Settings());
        browser = &reading;
        Trigger(c.action);
        EXPECT_EQ(reading.statusBar()->currentMessage(),
                  QStringLiteral("Waiting for the whole library to be read..."));
        EXPECT_EQ(ModalAnswers::QueuedFileAnswers() + ModalAnswers::QueuedPrintAnswers(), 1);
        Settle();
        EXPECT_TRUE(TakeMessages().isEmpty());
        EXPECT_EQ(reading.statusBar()->currentMessage(), c.expected);
        EXPECT_EQ(Count(), QStringLiteral("5 of 5 spells"));
        EXPECT_EQ(ModalAnswers::QueuedFileAnswers() + ModalAnswers::QueuedPrintAnswers(), 0);
        browser = nullptr;
    }
}

// With its switch the filter box searches all the text, as the library's
// own read-back does, best first; without it the same words are a part of
// the name. The count says how many match.
TEST_P(LibraryWindowOnEngine, SearchesAllTheTextWithTheSwitchBestFirst) {
    FillLibrary();
    Browse();
    struct Case {
        const char* title;
        bool text;
        QString query;
        QStringList expected;
        QString count;
    };
    // clang-format off
    const Case cases[] = {
        {"a word of a description, as a name", false, "fire", {}, "0 of 5 spells"},
        {"a word of a description", true, "fire", {"Ember Lattice"}, "1 of 5 spells match"},
        {"words in any order, any case", true, "DAMAGE fire", {"Ember Lattice"},
         "1 of 5 spells match"},
        {"a phrase", true, "\"soft rustle\"", {"Whisper of Thorns"}, "1 of 5 spells match"},
        {"a phrase's words out of order", true, "\"rustle soft\"", {}, "0 of 5 spells match"},
        {"the start of a word", true, "lante*", {"Stone Lantern"}, "1 of 5 spells match"},
        {"a caster without its accent", true, "maelle", {"Stone Lantern", "Whisper of Thorns"},
         "2 of 5 spells match"},
        {"a word left out", true, "-stone",
         {"Chorus of Bees", "Ember Lattice", "Gloom Ward", "Whisper of Thorns"},
         "4 of 5 spells match"},
        // In the names first; then the more often against the text's length.
        {"best first", true, "of",
         {"Chorus of Bees", "Whisper of Thorns", "Gloom Ward", "Ember Lattice"},
         "4 of 5 spells match"},
        {"nothing matching", true, "undead", {}, "0 of 5 spells match"},
        {"no query", true, "", {"Chorus of Bees", "Ember Lattice", "Gloom Ward", "Stone Lantern",
                                "Whisper of Thorns"}, "5 of 5 spells"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        SearchAllText(c.text);
        Type("Filter", c.query);
        SpellFilter filter;
        if (c.text) {
            filter.text = TextQuery::Parse(c.query);
        } else {
            filter.name = c.query;
        }
        LibraryReader reader(library->Settings());
        EXPECT_EQ(Names(), NamesOf(reader.Spells(filter)));
        EXPECT_EQ(Names(), c.expected);
        EXPECT_EQ(Count(), c.count);
        EXPECT_EQ(Notice(),
                  c.expected.isEmpty() ? QStringLiteral("No spells match the filter.") : QString());
    }
}

// A library made before the text index says so while a text query filters,
// and finds the same spells.
TEST_P(LibraryWindowOnEngine, ALibraryWithoutTheTextIndexSaysUpgradeMakesIt) {
    FillLibrary();
    {
        const std::unique_ptr<DbConnection> db = LibraryEngine::Open(library->Settings());
        if (GetParam() == Engine::File) {
            for (const char* trigger : {"_ai", "_bu", "_bd", "_au"})
                db->Exec(QStringLiteral("DROP TRIGGER \"TW_Spells_Text%1\"").arg(trigger));
            db->Exec(QStringLiteral("DROP TABLE \"TW_Spells_Text\""));
        } else {
            db->Exec(QStringLiteral("DROP INDEX \"TW_Spells_Text\""));
        }
    }
    Browse();
    const QString notIndexed = QStringLiteral(
        "This library has no text index yet; its owner adds one with 'tw-library upgrade'.");
    SearchAllText(true);
    Type("Filter", QStringLiteral("fire"));
    EXPECT_EQ(Names(), QStringList{"Ember Lattice"});
    EXPECT_EQ(Notice(), notIndexed);
    Type("Filter", QStringLiteral("undead"));
    EXPECT_EQ(Notice(), QStringLiteral("No spells match the filter. ") + notIndexed);
    // Names are found as ever, with nothing to say.
    SearchAllText(false);
    Type("Filter", QStringLiteral("ward"));
    EXPECT_EQ(Notice(), QString());
}

INSTANTIATE_TEST_SUITE_P(Engines, LibraryWindowOnEngine, ::testing::ValuesIn(Engines),
                         [](const auto& p) { return EngineName(p.param); });

// A spellbook chosen while the library is read again is shown once it is, and
// the window no longer says it is reading.
TEST_F(LibraryWindowTest, ASpellbookChosenDuringARefreshIsShownWhenTheReadEnds) {
    FillLibrary();
    Browse();
    Trigger("Library_Refresh");
    browser->ChooseSpellbook(Grimoire);
    EXPECT_EQ(Notice(), QStringLiteral("Reading the library..."));
    Settle();
    EXPECT_EQ(Notice(), QString());
    EXPECT_EQ(Names(), (QStringList{"Whisper of Thorns", "Gloom Ward", "Stone Lantern"}));
    EXPECT_EQ(Count(), QStringLiteral("3 of 3 spells"));
    EXPECT_TRUE(Part<QAction>("Library_Export_Spellbook")->isEnabled());
}

TEST_F(LibraryWindowTest, OpensFromTheFileMenuFollowingTheDesktopAndNamingTheLibrary) {
    FillLibrary();
    Browse();
    EXPECT_EQ(browser->windowTitle(),
              QStringLiteral("Spell Library - ") + library->Settings().path);
    EXPECT_TRUE(browser->isWindow());
    EXPECT_EQ(browser->palette(), QApplication::palette());
    EXPECT_EQ(browser->font(), QApplication::font());
    EXPECT_NE(browser->font(), window->font());
    // A second choice of the menu item raises the same window.
    Choose("Menu_File_Browse_Library");
    EXPECT_EQ(window->findChildren<LibraryWindow*>().size(), 1);
    for (const char* name :
         {"Filter", "Spells", "Spellbooks", "Level", "School", "Caster", "SpellDetails"}) {
        EXPECT_FALSE(Part<QWidget>(name)->accessibleName().isEmpty()) << name;
    }
    EXPECT_EQ(Part<QTableView>("Spells")->accessibleName(), QStringLiteral("Spells"));
    // Escape clears a filter being typed, and closes the window once it is empty.
    Type("Filter", QStringLiteral("gloom"));
    QTest::keyClick(Part<QLineEdit>("Filter"), Qt::Key_Escape);
    EXPECT_TRUE(Part<QLineEdit>("Filter")->text().isEmpty());
    EXPECT_TRUE(browser->isVisible());
    QTest::keyClick(Part<QLineEdit>("Filter"), Qt::Key_Escape);
    EXPECT_FALSE(browser->isVisible());
}

TEST_F(LibraryWindowTest, ASpellbookShowsItsListInOrderAndItsHeader) {
    FillLibrary();
    Browse();
    browser->ChooseSpellbook(Grimoire);
    Settle();
    EXPECT_EQ(Names(), (QStringList{"Whisper of Thorns", "Gloom Ward", "Stone Lantern"}));
    EXPECT_EQ(Count(), QStringLiteral("3 of 3 spells"));
    const QString header = Part<QLabel>("SpellbookHeader")->text();
    EXPECT_TRUE(
        header.startsWith(QStringLiteral("Spellbook \"Grimoire of Maëlle\": level 7, race "
                                         "Half-elf, class Illusionist; spells per level "
                                         "(1st to 9th) 4 3 2 1 - - - - -")))
        << header.toStdString();
    // The filter works within the book, keeping the book's order.
    Type("Filter", "o");
    EXPECT_EQ(Names(), (QStringList{"Whisper of Thorns", "Gloom Ward", "Stone Lantern"}));
    Type("Filter", "w");
    EXPECT_EQ(Names(), (QStringList{"Whisper of Thorns", "Gloom Ward"}));
    // The chosen spell's details, description included.
    browser->Table().setCurrentIndex(browser->Model().index(1, 0));
    const QString details = Part<QPlainTextEdit>("SpellDetails")->toPlainText();
    EXPECT_TRUE(details.startsWith("Name: Gloom Ward\nLevel: 2\n")) << details.toStdString();
    EXPECT_TRUE(details.contains("Description:\nA veil of shadow")) << details.toStdString();
    browser->ChooseSpellbook(QString());
    Settle();
    EXPECT_EQ(Names().size(), 2);  // "w" still filters the whole library
}

TEST_F(LibraryWindowTest, ExportsASpellbookAsTheCommandLineDoesAskingAboutMissingSpells) {
    FillLibrary();
    library->Exec("Delete from \"Spells\" where \"Name\" = 'Stone Lantern'");
    Browse();
    browser->ChooseSpellbook(Grimoire);
    Settle();
    EXPECT_TRUE(Part<QLabel>("SpellbookHeader")
                    ->text()
                    .endsWith("\nListed but not in the library: Stone Lantern"));

    // No to leaving them out: no dialog, nothing written.
    ModalAnswers::QueueQuestionAnswer(false);
    Trigger("Library_Export_Spellbook");
    EXPECT_EQ(TakeMessages(), QStringList{"Spellbook \"Grimoire of Maëlle\" lists spells the "
                                          "library does not hold: \"Stone Lantern\".\n\nExport "
                                          "the spellbook without them?"});
    EXPECT_EQ(browser->statusBar()->currentMessage(), QStringLiteral("Nothing was exported"));

    const QString path = library->FilePath("Maelle.sbok");
    ModalAnswers::QueueQuestionAnswer(true);
    ModalAnswers::QueueFileName(path);
    Trigger("Library_Export_Spellbook");
    EXPECT_EQ(TakeMessages().size(), 1);
    EXPECT_EQ(
        browser->statusBar()->currentMessage(),
        QStringLiteral("Wrote spellbook \"Grimoire of Maëlle\" with 2 spells to Maelle.sbok"));

    const QString byProgram = library->FilePath("ByProgram.sbok");
    const ProcessRun exported =
        Library({"export", "--spellbook", Grimoire, "--skip-missing", "-o", byProgram});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    QFile mine(path);
    QFile theirs(byProgram);
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly) && theirs.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), theirs.readAll());
    const ProcessRun listed = Library({"show", path});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    EXPECT_TRUE(listed.out.contains("Whisper of Thorns")) << listed.out.toStdString();
    EXPECT_TRUE(listed.out.contains("Gloom Ward"));
    EXPECT_FALSE(listed.out.contains("Stone Lantern"));
}

// A spellbook's name and the file's come out in the report exactly as given,
// whatever "%1", "%2" or "%%" they hold.
TEST_F(LibraryWindowTest, ExportReportsNamesHoldingPercentSignsAsGiven) {
    FillLibrary();
    const struct {
        QString book;
        QString file;
    } cases[] = {
        {"Tome %2", "%1.sbok"},
        {"%1", "Tome %2B.sbok"},
        {"100%%", "%%.sbok"},
    };
    Browse();
    QString named = Grimoire;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.book.toStdString());
        library->Exec("Update \"SpellCasters\" set \"Spellbook\" = ?1 where \"Spellbook\" = ?2",
                      {c.book, named});
        library->Exec("Update \"Spellbook\" set \"Caster\" = ?1 where \"Caster\" = ?2",
                      {c.book, named});
        named = c.book;
        browser->Refresh();
        Settle();
        browser->ChooseSpellbook(c.book);
        Settle();
        ModalAnswers::QueueFileName(library->FilePath(c.file));
        Trigger("Library_Export_Spellbook");
        EXPECT_TRUE(TakeMessages().isEmpty());
        EXPECT_EQ(browser->statusBar()->currentMessage(),
                  "Wrote spellbook \"" + c.book + "\" with 3 spells to " + c.file);
    }
}

TEST_F(LibraryWindowTest, ExportOfValuesAFileCannotHoldAsksBeforeReplacing) {
    FillLibrary();
    library->Exec("Update \"Spells\" set \"Range\" = ?1 where \"Name\" = 'Gloom Ward'",
                  {QStringLiteral("30 ft → 60 ft")});
    Browse();
    Type("Filter", "o");
    const QString path = library->FilePath("Spells.spel");
    const QString question = QStringLiteral(
        "Some values cannot be written to the file exactly:\n\nSpell \"Gloom Ward\", field "
        "range: ");

    ModalAnswers::QueueFileName(path);
    ModalAnswers::QueueQuestionAnswer(false);
    Trigger("Library_Export");
    QStringList asked = TakeMessages();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith(question)) << asked.first().toStdString();
    EXPECT_FALSE(QFile::exists(path));

    ModalAnswers::QueueFileName(path);
    ModalAnswers::QueueQuestionAnswer(true);
    Trigger("Library_Export");
    asked = TakeMessages();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(browser->statusBar()->currentMessage(),
              QStringLiteral("Wrote 4 spells to Spells.spel"));
    const ProcessRun listed = Library({"show", path});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    EXPECT_TRUE(listed.out.contains("Chorus of Bees")) << listed.out.toStdString();
    EXPECT_FALSE(listed.out.contains("Ember Lattice"));

    // The selected rows only, and spell cards of them.
    browser->Table().selectRow(0);
    ModalAnswers::QueueFileName(library->FilePath("One.spel"));
    Trigger("Library_Export");
    EXPECT_EQ(browser->statusBar()->currentMessage(), QStringLiteral("Wrote 1 spells to One.spel"));
    // Through the main window's print dialog, its backs chosen there.
    ModalAnswers::QueuePrint(
        {.pdfPath = library->FilePath("Cards.pdf"), .paper = std::nullopt, .choice = true});
    Trigger("Library_Print_Cards");
    EXPECT_TRUE(TakeMessages().isEmpty());
    EXPECT_EQ(browser->statusBar()->currentMessage(),
              QStringLiteral("1 spell cards of 1 spells printed to Cards.pdf"));
    EXPECT_GT(QFileInfo(library->FilePath("Cards.pdf")).size(), 0);
    EXPECT_EQ(ModalAnswers::QueuedPrintAnswers(), 0);
    // Cancelled: nothing is said, the status stays.
    ModalAnswers::QueuePrintCancel();
    Trigger("Library_Print_Cards");
    EXPECT_TRUE(TakeMessages().isEmpty());
    EXPECT_EQ(browser->statusBar()->currentMessage(),
              QStringLiteral("1 spell cards of 1 spells printed to Cards.pdf"));
}

// A write that fails (here past a file-size limit, as on a full disk) or a
// target the program may not replace is told in a message box; the file there
// before is as it was and nothing else is left in its folder.
TEST_F(LibraryWindowTest, ExportAndPdfThatCannotBeWrittenLeaveThePreviousFile) {
    FillLibrary();
    Browse();
    const QByteArray previous = "the last good copy\n";
    const QString folder = library->FilePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString spells = folder + QStringLiteral("/Spells.spel");
    const QString cards = folder + QStringLiteral("/Cards.pdf");
    for (const QString& path : {spells, cards}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(previous) == previous.size());
    }
    ASSERT_TRUE(QFile::link(library->Settings().path, folder + QStringLiteral("/Library.spel")));
    const QStringList before =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);

    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{64, old.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    ModalAnswers::QueueFileName(spells);
    Trigger("Library_Export");
    QStringList told = TakeMessages();
    ModalAnswers::QueuePrint({.pdfPath = cards, .paper = std::nullopt, .choice = false});
    Trigger("Library_Print_Cards");
    told += TakeMessages();
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldSignal);

    ModalAnswers::QueueFileName(folder + QStringLiteral("/Library.spel"));
    Trigger("Library_Export");
    told += TakeMessages();
    EXPECT_EQ(told, (QStringList{"Cannot write \"" + spells + "\": File too large",
                                 "Cannot write \"" + cards + "\": File too large",
                                 "Cannot write \"" + folder +
                                     "/Library.spel\": it is the library; it was left unchanged"}));
    for (const QString& path : {spells, cards}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), previous) << path.toStdString();
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
}

TEST_F(LibraryWindowTest, RefreshesAfterAnImportOfTheMainWindowAndOnF5) {
    StartWindow(Example("Arcane.spel"));
    Browse();
    EXPECT_EQ(Notice(), QStringLiteral("The library holds no spells."));
    EXPECT_EQ(Count(), QStringLiteral("0 of 0 spells"));
    ClickToolbar("Import");
    Settle();
    EXPECT_EQ(Count(), QStringLiteral("5 of 5 spells"));
    EXPECT_EQ(Part<QTreeWidget>("Spellbooks")->topLevelItemCount(), 1);  // All Spells

    library->Exec("Delete from \"Spells\" where \"Name\" = 'Chorus of Bees'");
    EXPECT_EQ(Part<QAction>("Library_Refresh")->shortcut(), QKeySequence(Qt::Key_F5));
    Trigger("Library_Refresh");
    Settle();
    EXPECT_EQ(Count(), QStringLiteral("4 of 4 spells"));
}

TEST_F(LibraryWindowTest, AMissingLibraryIsOfferedAndAnUnreadableOneSaidInTheWindow) {
    library->MakeMissing();
    ModalAnswers::QueueQuestionAnswer(false);  // the main window's own offer at load
    StartWindow();
    ASSERT_EQ(TakeMessages().size(), 1);

    ModalAnswers::QueueQuestionAnswer(false);
    Choose("Menu_File_Browse_Library");
    const QStringList asked = TakeMessages();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith("There is no spell library at"))
        << asked.first().toStdString();
    EXPECT_EQ(window->findChild<LibraryWindow*>(), nullptr);

    ModalAnswers::QueueQuestionAnswer(true);
    Browse();
    EXPECT_EQ(TakeMessages().size(), 1);
    EXPECT_EQ(Notice(), QStringLiteral("The library holds no spells."));
    EXPECT_EQ(Part<QComboBox>("School")->count(), LibraryFile::StandardSchools().size() + 1);
    browser->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    LibrarySettings wrong = library->Settings();
    wrong.password = QStringLiteral("not the password");
    LibraryWindow unreadable(wrong);
    browser = &unreadable;
    // An export waiting for the library is dropped when it cannot be read.
    Trigger("Library_Export");
    Settle();
    EXPECT_TRUE(Notice().startsWith("The library cannot be read: ")) << Notice().toStdString();
    EXPECT_EQ(unreadable.statusBar()->currentMessage(),
              QStringLiteral("The library cannot be read"));
}

TEST_F(LibraryWindowTest, KeepsItsLayoutInAStateFileOfItsOwnWithNoSecret) {
    FillLibrary();
    Browse();
    // A size the screen (800 by 800 here) holds, frame and all.
    browser->resize(700, 500);
    browser->Table().setColumnWidth(0, 333);
    Trigger("Library_Close");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(window->findChild<LibraryWindow*>(), nullptr);
    const QString path = m_state.filePath("tw-viewer/library-window.ini");
    EXPECT_EQ(LibraryWindowState::Path(), path);
    QFile state(path);
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    const QByteArray bytes = state.readAll();
    EXPECT_FALSE(bytes.contains(library->Settings().password.toUtf8()));
    EXPECT_FALSE(bytes.contains(library->Settings().path.toUtf8()));

    Browse();
    EXPECT_EQ(browser->size(), QSize(700, 500));
    EXPECT_EQ(browser->Table().columnWidth(0), 333);

    // One the screen no longer holds is not forced on it: the window opens
    // within the screen's free area, its columns as kept.
    browser->resize(2400, 1400);
    Trigger("Library_Close");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Browse();
    const QRect available = browser->screen()->availableGeometry();
    EXPECT_TRUE(available.contains(browser->frameGeometry()))
        << browser->frameGeometry().width() << "x" << browser->frameGeometry().height();
    EXPECT_EQ(browser->Table().columnWidth(0), 333);
}

// The schools the spells use that the list lacks are offered, and added only
// on the person's yes, through the same write as tw-library schools --add.
TEST_F(LibraryWindowTest, OffersTheSchoolsItsSpellsUseThatTheListLacks) {
    StartWindow();
    const QStringList before = TW_Library(library->Settings()).Fetch_Schools_List();
    ASSERT_FALSE(before.contains(QStringLiteral("Evocation")));
    library->Exec(
        "Insert into \"Spells\" (\"Name\", \"Lvl\") values ('Acid Arrow', '2'), "
        "('Fireball', '3')");
    library->Exec(
        "Insert into \"SpellandSphere\" (\"Name\", \"Sphere\") values ('Acid Arrow', "
        "'Evocation'), ('Fireball', 'evocation'), ('Fireball', 'Conjuration'), ('Fireball', ?1)",
        {before.first().toUpper()});
    struct Case {
        const char* title;
        bool yes;
        QStringList listed;  // what the library's list holds afterwards
        QStringList offered;
    };
    const Case cases[] = {
        {.title = "No writes nothing",
         .yes = false,
         .listed = before,
         .offered = {"Evocation", "Conjuration"}},
        {.title = "Yes adds each once",
         .yes = true,
         .listed = before + QStringList{"Conjuration", "Evocation"},
         .offered = {}},
    };
    Browse();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_EQ(browser->UnlistedSchools(), (QStringList{"Evocation", "Conjuration"}));
        auto* button = Part<QPushButton>("AddSchools");
        EXPECT_TRUE(Part<QWidget>("UnlistedSchools")->isVisibleTo(browser));
        EXPECT_EQ(button->text(), QStringLiteral("Add 2 schools to the library's list"));
        ModalAnswers::QueueQuestionAnswer(c.yes);
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
        const QStringList asked = TakeMessages();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.first(),
                  QStringLiteral("Add 2 schools to the library's list of schools?\n\n"
                                 "Evocation\nConjuration"));
        QStringList listed = TW_Library(library->Settings()).Fetch_Schools_List();
        std::sort(listed.begin(), listed.end());
        QStringList expected = c.listed;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(browser->UnlistedSchools(), c.offered);
    }
    EXPECT_FALSE(Part<QWidget>("UnlistedSchools")->isVisibleTo(browser));
    EXPECT_FALSE(Part<QAction>("Library_Add_Schools")->isEnabled());
    EXPECT_EQ(browser->statusBar()->currentMessage(),
              QStringLiteral("Added 2 schools to the library's list"));
}

// A filter that still lists the chosen spell keeps it chosen, its details
// shown; one that drops it clears them.
TEST_F(LibraryWindowTest, KeepsTheChosenSpellWhileAFilterListsIt) {
    FillLibrary();
    Browse();
    const auto chosenName = [this] {
        const QModelIndex current = browser->Table().currentIndex();
        return current.isValid() ? browser->Model().SpellAt(current.row())->Fetch_Spell_Name()
                                 : QString();
    };
    const int row = int(Names().indexOf(QStringLiteral("Gloom Ward")));
    ASSERT_GE(row, 0);
    browser->Table().selectRow(row);
    ASSERT_EQ(chosenName(), QStringLiteral("Gloom Ward"));
    struct Case {
        const char* title;
        QString filter;
        QString chosen;
    };
    const Case cases[] = {
        {"Still listed", QStringLiteral("o"), QStringLiteral("Gloom Ward")},
        {"Narrower, still listed", QStringLiteral("oom"), QStringLiteral("Gloom Ward")},
        {"Dropped", QStringLiteral("ember"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Type("Filter", c.filter);
        EXPECT_EQ(chosenName(), c.chosen);
        const QString details = Part<QPlainTextEdit>("SpellDetails")->toPlainText();
        EXPECT_EQ(details.section(u'\n', 0, 0),
                  c.chosen.isEmpty() ? QString() : QStringLiteral("Name: ") + c.chosen);
    }
}

// Tab leaves the table in one step for the details, then the filters; the
// table's cells are walked with the arrows.
TEST_F(LibraryWindowTest, TabMovesFromTheTableToTheDetailsToTheFilters) {
    FillLibrary();
    Browse();
    browser->activateWindow();
    browser->Table().setFocus();
    browser->Table().selectRow(0);
    const char* const order[] = {"SpellDetails", "Filter", "Level", "School", "Caster"};
    for (const char* name : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), name);
    }
    QTest::keyClick(Part<QWidget>("Caster"), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("School"));
}

// However narrow the window is made, each filter's label stands whole beside
// its box; the spare width of a wide window goes to the names.
TEST_F(LibraryWindowTest, KeepsLabelsApartAndGivesSpareWidthToTheNames) {
    FillLibrary();
    Browse();
    QTableView& table = browser->Table();
    const int page = table.columnWidth(LibrarySpellModel::PageColumn);
    for (const int width : {100, 560, 790}) {
        SCOPED_TRACE(width);
        browser->resize(width, 600);
        QApplication::processEvents();
        EXPECT_GE(browser->width(), browser->minimumSizeHint().width());
        QList<QWidget*> row;
        for (const char* name : {"FilterLabel", "Filter", "LevelLabel", "Level", "SchoolLabel",
                                 "School", "CasterLabel", "Caster"})
            row.append(Part<QWidget>(name));
        for (int i = 0; i < row.size(); ++i) {
            const QRect place(row[i]->mapTo(browser, QPoint(0, 0)), row[i]->size());
            EXPECT_GE(row[i]->width(), row[i]->minimumSizeHint().width())
                << row[i]->objectName().toStdString();
            for (int j = i + 1; j < row.size(); ++j) {
                const QRect other(row[j]->mapTo(browser, QPoint(0, 0)), row[j]->size());
                EXPECT_FALSE(place.intersects(other))
                    << row[i]->objectName().toStdString() << " overlaps "
                    << row[j]->objectName().toStdString();
            }
        }
        EXPECT_EQ(table.columnWidth(LibrarySpellModel::PageColumn), page) << "the last column";
    }
    // Narrower columns beside the names leave the table room to spare.
    Part<QSplitter>("Panes")->setSizes({60, 670, 60});
    table.setColumnWidth(LibrarySpellModel::SchoolsColumn, 40);
    table.setColumnWidth(LibrarySpellModel::CasterColumn, 40);
    QApplication::processEvents();
    const int em = table.fontMetrics().horizontalAdvance(u'M');
    EXPECT_GT(table.columnWidth(LibrarySpellModel::NameColumn), 18 * em);
    EXPECT_EQ(table.columnWidth(LibrarySpellModel::PageColumn), page);
    int used = 0;
    for (int i = 0; i < LibrarySpellModel::ColumnCount; ++i) used += table.columnWidth(i);
    EXPECT_EQ(used, table.viewport()->width());
}

// The switch is kept with the window's layout: the next window searches as
// the last one did, whether it was switched by the box or the menu item.
TEST_F(LibraryWindowTest, TheTextSwitchIsKeptForTheNextWindow) {
    FillLibrary();
    struct Step {
        const char* title;
        bool byMenu;
        bool on;
        QString placeholder;
    };
    const Step steps[] = {
        {"the box on", false, true, "Words of any spell's text"},
        {"the menu item off", true, false, "Part of a spell's name"},
        {"the menu item on", true, true, "Words of any spell's text"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.title);
        Browse();
        if (step.byMenu) {
            Trigger("Library_Search_Text");
            Settle();
        } else {
            SearchAllText(step.on);
        }
        EXPECT_EQ(Part<QAction>("Library_Search_Text")->isChecked(), step.on);
        Trigger("Library_Close");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(window->findChild<LibraryWindow*>(), nullptr);
        Browse();
        EXPECT_EQ(Part<QCheckBox>("SearchText")->isChecked(), step.on);
        EXPECT_EQ(Part<QAction>("Library_Search_Text")->isChecked(), step.on);
        EXPECT_EQ(Part<QLineEdit>("Filter")->placeholderText(), step.placeholder);
        Type("Filter", QStringLiteral("lantern"));
        EXPECT_EQ(Count(), step.on ? QStringLiteral("1 of 5 spells match")
                                   : QStringLiteral("1 of 5 spells"));
        Trigger("Library_Close");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The details mark the words a text search found, in the palette's
// highlight, in the fields it searched and nowhere else: not in a label, not
// in a field it does not search, not for a part of the name.
TEST_F(LibraryWindowTest, TheDetailsMarkTheWordsFoundInTheFieldsSearched) {
    FillLibrary();
    Browse();
    const QPalette palette = Part<QPlainTextEdit>("SpellDetails")->palette();
    struct Case {
        const char* title;
        bool text;
        QString query;
        QString spell;
        QStringList marked;  // in the details' order
    };
    // clang-format off
    const Case cases[] = {
        {"a name and a description", true, "lattice", "Ember Lattice",
         {"Lattice", "lattice", "lattice"}},
        {"a duration, not the label", true, "fire level", "Ember Lattice", {"level", "fire"}},
        {"an accented caster", true, "MAELLE", "Whisper of Thorns", {"Maëlle"}},
        {"a phrase's words and a prefix", true, "\"soft rustle\" whisp*", "Whisper of Thorns",
         {"Whisper", "soft", "rustle"}},
        {"a part of the name", false, "lattice", "Ember Lattice", {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        SearchAllText(c.text);
        Type("Filter", c.query);
        ChooseRow(c.spell);
        const QTextDocument* details = Part<QPlainTextEdit>("SpellDetails")->document();
        ASSERT_TRUE(details->toPlainText().startsWith(QStringLiteral("Name: ") + c.spell));
        QStringList marked;
        for (QTextBlock block = details->begin(); block.isValid(); block = block.next()) {
            for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
                const QTextCharFormat format = piece.fragment().charFormat();
                if (!format.hasProperty(QTextFormat::BackgroundBrush)) {
                    EXPECT_FALSE(format.hasProperty(QTextFormat::ForegroundBrush));
                    continue;
                }
                marked.append(piece.fragment().text());
                EXPECT_EQ(format.background().color(), palette.color(QPalette::Highlight));
                EXPECT_EQ(format.foreground().color(), palette.color(QPalette::HighlightedText));
            }
        }
        EXPECT_EQ(marked, c.marked);
    }
}

// Queries typed faster than they are answered: only the newest is shown,
// the older answer dropped when it comes.
TEST_F(LibraryWindowTest, AnAnswerToAnOlderQueryIsNeverShown) {
    FillLibrary();
    Browse();
    SearchAllText(true);
    QList<QStringList> answers;
    QObject::connect(browser, &LibraryWindow::rowsShown, browser,
                     [this, &answers] { answers.append(Names()); });
    // Both asked before either answer reaches the window.
    auto* filter = Part<QLineEdit>("Filter");
    filter->setText(QStringLiteral("fire"));
    filter->setText(QStringLiteral("bees"));
    Settle();
    EXPECT_EQ(answers, (QList<QStringList>{{"Chorus of Bees"}}));
    EXPECT_EQ(Count(), QStringLiteral("1 of 5 spells match"));
}

// A text query lists its spells best first until a column is chosen; with the
// query gone the rows take the column they had before it, unless the person
// chose another meanwhile.
TEST_F(LibraryWindowTest, RankedRowsGiveWayToAChosenColumn) {
    FillLibrary();
    Browse();
    SearchAllText(true);
    const QStringList ranked = {"Chorus of Bees", "Whisper of Thorns", "Gloom Ward",
                                "Ember Lattice"};
    struct Case {
        const char* title;
        int before;  // the column sorted by before the query; -1 none
        int during;  // the column clicked while it lists; -1 none
        QStringList shownDuring;
        QStringList after;  // with the query gone
    };
    // clang-format off
    const Case cases[] = {
        {"no column", -1, -1, ranked,
         {"Chorus of Bees", "Ember Lattice", "Gloom Ward", "Stone Lantern", "Whisper of Thorns"}},
        {"levels before", LibrarySpellModel::LevelColumn, -1, ranked,
         {"Stone Lantern", "Whisper of Thorns", "Gloom Ward", "Ember Lattice", "Chorus of Bees"}},
        {"levels before, names chosen", LibrarySpellModel::LevelColumn,
         LibrarySpellModel::NameColumn,
         {"Chorus of Bees", "Ember Lattice", "Gloom Ward", "Whisper of Thorns"},
         {"Chorus of Bees", "Ember Lattice", "Gloom Ward", "Stone Lantern", "Whisper of Thorns"}},
    };
    // clang-format on
    QHeaderView* header = browser->Table().horizontalHeader();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Type("Filter", QString());
        header->setSortIndicator(c.before, Qt::AscendingOrder);
        Type("Filter", QStringLiteral("of"));
        EXPECT_EQ(header->sortIndicatorSection(), -1);
        EXPECT_EQ(Names(), ranked);
        if (c.during >= 0) ClickColumn(c.during);
        EXPECT_EQ(Names(), c.shownDuring);
        Type("Filter", QString());
        EXPECT_EQ(Names(), c.after);
        header->setSortIndicator(-1, Qt::AscendingOrder);
    }
    // A spellbook's spells are searched and counted out of the spellbook's.
    browser->ChooseSpellbook(Grimoire);
    Settle();
    Type("Filter", QStringLiteral("stone"));
    EXPECT_EQ(Names(), (QStringList{"Stone Lantern"}));
    EXPECT_EQ(Count(), QStringLiteral("1 of 3 spells match"));
}

}  // namespace

namespace {

// Names sort in the order of the user's language: accented letters beside
// their plain ones, a ligature as its letters, numbers by their value; a
// locale of no language takes the order common to the languages.
TEST(LibrarySpellOrder, NamesSortInTheUsersLanguage) {
    const QLocale before;
    for (const char* locale : {"fr_FR", "C"}) {
        SCOPED_TRACE(locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        LibrarySpellModel model;
        TW_SpellCollection spells;
        for (const QString& name : {QString("Zone of Truth"), QString("Éveil"), QString("Ward 10"),
                                    QString("Œil du mage"), QString("eclipse"), QString("Éclair"),
                                    QString("Ward 9"), QString("Abjure")}) {
            auto spell = std::make_shared<TW_Spell>();
            spell->Set_Spell_Name(name);
            spells.push_back(spell);
        }
        model.SetSpells(spells);
        model.sort(LibrarySpellModel::NameColumn, Qt::AscendingOrder);
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown << model.index(row, LibrarySpellModel::NameColumn).data().toString();
        EXPECT_EQ(shown,
                  (QStringList{"Abjure", QString("Éclair"), "eclipse", QString("Éveil"),
                               QString("Œil du mage"), "Ward 9", "Ward 10", "Zone of Truth"}));
    }
    QLocale::setDefault(before);
}

// The model shows what a search found best first while it sorts by no
// column, the same spells in a column's order once it does; spells that come
// after the search are matched as they come, and a search overtaken by a newer
// question gives up.
TEST(LibrarySpellSearch, FoundSpellsComeBestFirstUntilSorted) {
    TW_SpellCollection spells;
    const std::pair<const char*, const char*> made[] = {
        {"Acid Rain", "Falls as acid; fire does not quench it."},
        {"Fire Ward", "Wards off fire."},
        {"Bless", "A blessing."},
        {"Cinder", "Fire, fire and more fire in a heap."},
    };
    for (const auto& [name, description] : made) {
        auto spell = std::make_shared<TW_Spell>();
        spell->Set_Spell_Name(QString::fromUtf8(name));
        spell->Set_Spell_Description(QString::fromUtf8(description));
        spells.push_back(spell);
    }
    SpellFilter filter;
    filter.text = TextQuery::Parse(u"fire");
    const std::atomic<quint64> newest{7};
    std::vector<int> found = LibrarySpellModel::Search(spells, filter.text, newest, 7);
    EXPECT_EQ(found, (std::vector<int>{1, 3, 0}));
    EXPECT_TRUE(LibrarySpellModel::Search(spells, filter.text, newest, 6).empty());

    LibrarySpellModel model;
    model.SetFound(spells, filter, found);
    const auto names = [&model] {
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown << model.SpellAt(row)->Fetch_Spell_Name();
        return shown;
    };
    struct Step {
        const char* title;
        int column;
        QStringList expected;
    };
    const Step steps[] = {
        {"best first", -2, {"Fire Ward", "Cinder", "Acid Rain"}},
        {"by name", LibrarySpellModel::NameColumn, {"Acid Rain", "Cinder", "Fire Ward"}},
        {"by no column", -1, {"Fire Ward", "Cinder", "Acid Rain"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.title);
        if (step.column > -2) model.sort(step.column, Qt::AscendingOrder);
        EXPECT_EQ(names(), step.expected);
    }
    auto more = std::make_shared<TW_Spell>();
    more->Set_Spell_Name(QStringLiteral("Wall of Fire"));
    auto other = std::make_shared<TW_Spell>();
    other->Set_Spell_Name(QStringLiteral("Frost"));
    model.AppendSpells({other, more});
    EXPECT_EQ(names(), (QStringList{"Fire Ward", "Cinder", "Acid Rain", "Wall of Fire"}));
    EXPECT_EQ(model.Total(), 6);
}

}  // namespace

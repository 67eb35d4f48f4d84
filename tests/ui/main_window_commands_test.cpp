// The window's own commands: loading with a command-line file, File Open and
// its refusals, sorting, the context menu, dropped files, Exit and About.
#include "WindowFixture.h"

#include "app/Declarations.h"
#include "exchange/MousePointer.h"
#include "model/TW_Spell.h"
#include "ui/toolkit/ReportListModel.h"
#include "ui/toolkit/TextBox.h"

#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Declarations;

namespace {

// The five row texts of the Arcane.spel example in file order; when a test expects them after an
// open, it shows that the open left the list as it was.
const QStringList ArcaneRows = {"Ember Lattice", "Whisper of Thorns", "Gloom Ward",
                                "Chorus of Bees", "Stone Lantern"};

// Keeps the fixture's file engine, since LibraryEngine is not overridden.
class CommandTest : public WindowFixture {};

// One start-up case: the command line, the file type, row count, caption and messages expected,
// and whether the spellbook panel shows. The cases use type 0 for nothing read, 1 for a spell file
// and 2 for a spellbook.
struct LoadCase {
    const char* label;
    QString commandFile;
    int fileType;
    int rows;
    QString caption;
    QStringList messages;
    bool panelShown;
};

TEST_F(CommandTest, LoadOpensTheCommandLineFileByItsLastFourCharacters) {
    // A copy with an upper-case extension in a folder of the test's own; its case expects nothing
    // to be read.
    QTemporaryDir folder;
    const QString upper = folder.filePath("Arcane.SPEL");
    ASSERT_TRUE(QFile::copy(Example("Arcane.spel"), upper));
    const QString arcane = Example("Arcane.spel");
    const QString maelle = Example("Maelle.sbok");
    // The path in double quotes, whose case also expects nothing read.
    const QString quoted = '"' + arcane + '"';
    const std::vector<LoadCase> cases = {
        {"no file", "", 0, 0, " Tomewright Viewer", {}, true},
        {"blanks only", "   ", 0, 0, " Tomewright Viewer", {}, true},
        {"a spell file", arcane, 1, 5, "Tomewright Viewer (" + arcane + ")", {}, false},
        {"a spellbook", maelle, 2, 3, "Tomewright Viewer (" + maelle + ")", {}, true},
        // Not read, and an empty list is no failure; the caption still names it.
        {"upper case", upper, 0, 0, "Tomewright Viewer (" + upper + ")", {}, true},
        {"in quotes", quoted, 0, 0, "Tomewright Viewer (" + quoted + ")", {}, true},
        {"wrong first line",
         Data("BadMagic.spel"),
         1,
         0,
         " Tomewright Viewer",
         {"Invalid File requested for Import"},
         true},
    };
    // Each case starts a fresh window, and SCOPED_TRACE names the case in any failure.
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.label);
        StartWindow(c.commandFile);
        EXPECT_EQ(window->Fetch_File_Type(), c.fileType);
        EXPECT_EQ(List().Count(), c.rows);
        EXPECT_EQ(Caption(), c.caption);
        EXPECT_EQ(TakeMessages(), c.messages);
        EXPECT_EQ(Control("fra_Spellbook")->isVisible(), c.panelShown);
        // The expected window height depends only on whether the spellbook panel shows.
        EXPECT_EQ(window->Height(), c.panelShown ? 8460 : 6720);
        // After a load the first row is current, so five rows give "1 of 5"; with no rows the
        // panel is empty.
        EXPECT_EQ(Panel(1), c.rows > 0 ? QStringLiteral("1 of %1").arg(c.rows) : QString());
        EXPECT_TRUE(PointersAtDefault(*window));
    }
}

TEST_F(CommandTest, LoadGivesBackThePointerItFound) {
    // The start-up shows the window under the busy pointer and resets it after.
    MousePointer::SetScreen(MousePointer::Hourglass);
    StartWindow(Example("Maelle.sbok"));
    EXPECT_EQ(MousePointer::Screen(), MousePointer::Hourglass);
    // Back at the default before the second start, which must leave both pointers at rest.
    MousePointer::SetScreen(MousePointer::Default);
    // Shown by itself, a spellbook's busy pointer does not stay behind.
    StartWindow(Example("Maelle.sbok"));
    EXPECT_TRUE(PointersAtDefault(*window));
}

struct OpenCase {
    const char* label;
    QString path;  // empty: the dialog is cancelled
    int fileType;
    QStringList rows;
    QString caption;  // empty: unchanged
    QString panel2;
    QStringList messages;
};

TEST_F(CommandTest, OpenRequestsAndTheirRefusals) {
    QTemporaryDir folder;
    // A folder with a dot in its name, for the case that shows only the file name's dot decides
    // the type.
    ASSERT_TRUE(QDir(folder.path()).mkpath("books.v2"));
    const QString dotted = folder.filePath("books.v2/Arcane.spel");
    ASSERT_TRUE(QFile::copy(Example("Arcane.spel"), dotted));
    const QString missing = folder.filePath("Gone.spel");
    const QString arcaneCaption = "Tomewright Viewer (" + Example("Arcane.spel") + ")";

    // Every case starts from Arcane.spel open, so an expected ArcaneRows means the open left the
    // list unchanged. Type 3 marks a refused type, and my.old.spel is refused because its first
    // dot decides.
    const std::vector<OpenCase> cases = {
        {"cancel", "", 1, ArcaneRows, "", "", {}},
        // A refused type changes neither the list nor its records.
        {"another type",
         Data("Notes.txt"),
         3,
         ArcaneRows,
         "",
         "Loading Spells from Notes.txt...",
         {"A file of an invalid type was requested to be opened"}},
        {"first dot decides",
         Data("my.old.spel"),
         3,
         ArcaneRows,
         "",
         "Loading Spells from my.old.spel...",
         {"A file of an invalid type was requested to be opened"}},
        {"dot in the folder",
         dotted,
         1,
         ArcaneRows,
         "Tomewright Viewer (" + dotted + ")",
         "Displaying details for Ember Lattice",
         {}},
        {"wrong first line",
         Data("BadMagic.spel"),
         1,
         {},
         "",
         "",
         {"Invalid File requested for Import"}},
        {"no spells",
         Data("Empty.spel"),
         1,
         {},
         "Tomewright Viewer (" + Data("Empty.spel") + ")",
         "",
         {}},
        {"missing file", missing, 1, ArcaneRows, "", "", {}},
        {"one line short",
         Data("Short.spel"),
         1,
         {"First Of Three", "Second Of Three"},
         "",
         "",
         {}},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case opens from a fresh window over Arcane.spel.
        StartWindow(Example("Arcane.spel"));
        Open(c.path);
        EXPECT_EQ(window->Fetch_File_Type(), c.fileType);
        EXPECT_EQ(RowTexts(), c.rows);
        // The shared collection must exist after any open, and its size must match the rows shown.
        ASSERT_TRUE(Spell_Collection);
        EXPECT_EQ(static_cast<int>(Spell_Collection->size()), c.rows.size())
            << "rows and records stay one to one";
        EXPECT_EQ(Caption(), c.caption.isEmpty() ? arcaneCaption : c.caption);
        EXPECT_EQ(Panel(2), c.panel2);
        const QStringList messages = TakeMessages();
        // For these two cases only the number of messages is checked.
        if (QString(c.label) == "missing file" || QString(c.label) == "one line short") {
            EXPECT_EQ(messages.size(), 1) << "the reader's own description";
        } else {
            EXPECT_EQ(messages, c.messages);
        }
        // The reader is checked as released only for opens that were not refused by type.
        if (c.fileType != 3) {
            EXPECT_EQ(window->Fetch_Spell_Viewer(), nullptr) << "an Open releases its reader";
        }
        EXPECT_TRUE(PointersAtDefault(*window));
    }
}

TEST_F(CommandTest, OpeningAFileWithoutSpellsEmptiesThePanel) {
    StartWindow(Example("Arcane.spel"));
    // Before the open, the first Arcane spell's range is shown.
    EXPECT_EQ(BoxText("txt_Range"), QStringLiteral("30 yards"));
    Open(Data("Empty.spel"));
    EXPECT_TRUE(TakeMessages().isEmpty());
    EXPECT_EQ(BoxText("txt_Range"), QString());
    EXPECT_EQ(DropDownText("cbo_Components"), QString());
    EXPECT_TRUE(SelectedSchools().isEmpty());
    EXPECT_EQ(Panel(1), QString());
    EXPECT_EQ(Panel(2), QString());
}

TEST_F(CommandTest, SpellbookPanelFollowsTheKindOfFile) {
    StartWindow();
    Open(Data("Padded.sbok"));
    EXPECT_EQ(window->Fetch_File_Type(), 2);
    EXPECT_EQ(window->Height(), 8460);
    // The schools list is 259 high with a spellbook and 139 with a spell file.
    EXPECT_EQ(Control("lst_Schools")->height(), 259);
    EXPECT_TRUE(Control<QMenu>("Menu_Spellbook")->menuAction()->isVisible());
    EXPECT_EQ(BoxText("txt_SB"), QStringLiteral("Grimoire of Ash")) << "shown trimmed";
    // The box shows the spellbook name trimmed, while Spellbook_Name keeps the blanks.
    EXPECT_EQ(Spellbook_Name, QStringLiteral("  Grimoire of Ash  "))
        << "the value keeps its blanks";
    EXPECT_EQ(BoxText("txt_Race"), QStringLiteral("Elf"));
    EXPECT_EQ(BoxText("txt_Class"), QStringLiteral("Mage"));
    EXPECT_EQ(BoxText("txt_4"), QStringLiteral("1"));
    EXPECT_EQ(BoxText("txt_5"), QString());

    Open(Example("Arcane.spel"));
    EXPECT_EQ(window->Height(), 6720);
    EXPECT_EQ(Control("lst_Schools")->height(), 139);
    EXPECT_FALSE(Control<QMenu>("Menu_Spellbook")->menuAction()->isVisible());
    for (const char* box : {"txt_SB", "txt_3", "txt_9"}) EXPECT_FALSE(Control(box)->isVisible());
    // Opening a spell file leaves Spellbook_Name as the spellbook set it.
    EXPECT_EQ(Spellbook_Name, QStringLiteral("  Grimoire of Ash  ")) << "a spell file keeps them";

    Open(Example("Maelle.sbok"));
    EXPECT_EQ(window->Height(), 8460);
    for (const char* box : {"txt_SB", "txt_3", "txt_9"}) EXPECT_TRUE(Control(box)->isVisible());
    EXPECT_EQ(BoxText("txt_Level"), QStringLiteral("7"));
    // The menu's checked option is still checked after switching files.
    EXPECT_TRUE(Action("Menu_Spellbook_Replace")->isChecked()) << "options keep their marks";
}

TEST_F(CommandTest, HeaderClicksAlternateTheOrderWhicheverColumn) {
    StartWindow(Example("Arcane.spel"));
    // Row 2 selected and row 3 unchecked before any sort, so every click can check that both
    // follow their spell.
    ClickRow(2);                  // Whisper of Thorns, level 1
    List().SetChecked(3, false);  // Gloom Ward
    struct Click {
        int column;
        QStringList rows;
        QString position;
    };
    // Expected after each click: the order, and where Whisper of Thorns then stands, 4, then 5,
    // then 1 of 5. The two clicks on column 1 give name order one way, then the other.
    const std::vector<Click> clicks = {
        {2,
         {"Chorus of Bees", "Ember Lattice", "Gloom Ward", "Whisper of Thorns", "Stone Lantern"},
         "4 of 5"},
        {1,
         {"Chorus of Bees", "Ember Lattice", "Gloom Ward", "Stone Lantern", "Whisper of Thorns"},
         "5 of 5"},
        {1,
         {"Whisper of Thorns", "Stone Lantern", "Gloom Ward", "Ember Lattice", "Chorus of Bees"},
         "1 of 5"},
    };
    // Mirrors the flag, which flips on every header click whichever column is clicked; from false,
    // the first click makes it true.
    bool descending = false;
    for (const Click& click : clicks) {
        ClickHeader(click.column);
        descending = !descending;
        EXPECT_EQ(window->Fetch_Sort_Descending(), descending);
        EXPECT_EQ(RowTexts(), click.rows);
        EXPECT_EQ(Panel(1), click.position);
        EXPECT_EQ(List().SelectedItemText(), QStringLiteral("Whisper of Thorns"));
        // Only Gloom Ward stays unchecked, wherever the sort puts it.
        for (int i = 1; i <= 5; ++i) EXPECT_EQ(List().Checked(i), List().Text(i) != "Gloom Ward");
        EXPECT_TRUE(PointersAtDefault(*window));
    }
    // The link between rows and records survives the sort.
    ClickRow(1);
    EXPECT_EQ(Panel(2), QStringLiteral("Displaying details for Whisper of Thorns"));
    EXPECT_EQ(BoxText("txt_Range"), QStringLiteral("Touch"));
    // Record(1) is still the file's first spell: the sort reorders rows, not records.
    EXPECT_EQ(Record(1).Fetch_Spell_Name(), QStringLiteral("Ember Lattice")) << "file order kept";
}

TEST_F(CommandTest, HeaderClickOnAnEmptyListIsNoFailure) {
    StartWindow();
    ClickHeader(1);
    EXPECT_TRUE(TakeMessages().isEmpty());
    EXPECT_EQ(Panel(1), QString());
    // Even with nothing to sort, the click flips the flag to true.
    EXPECT_TRUE(window->Fetch_Sort_Descending());
    EXPECT_TRUE(PointersAtDefault(*window));
}

TEST_F(CommandTest, ContextMenuChecksAndUnchecksEveryRow) {
    StartWindow(Example("Arcane.spel"));
    ClickRow(3);
    auto* popUp = Control<QMenu>("Menu_PopUp");
    // The right click on row 5 opens the menu but leaves row 3 selected.
    RightClickRow(5);
    EXPECT_TRUE(popUp->isVisible()) << "the right button opens the context menu";
    EXPECT_EQ(List().SelectedIndex(), 3) << "and leaves the selection";
    Choose("PopUp_UnCheck");
    // Choose triggers the action directly, so the menu the right click opened is hidden by hand.
    popUp->hide();
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(List().Checked(i)) << i;
    const QString status = Panel(2);
    // One row checked by hand first, so Check all starts from a mixed state.
    List().SetChecked(2, true);
    Choose("PopUp_Check");
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(List().Checked(i)) << i;
    EXPECT_EQ(Panel(2), status) << "nothing else changes";
    EXPECT_EQ(List().SelectedIndex(), 3);

    // On an empty list both commands run and raise no message.
    Open(Data("Empty.spel"));
    Choose("PopUp_Check");
    Choose("PopUp_UnCheck");
    EXPECT_EQ(List().Count(), 0);
    EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_F(CommandTest, KeyboardMovesThroughTheSpells) {
    StartWindow(Example("Arcane.spel"));
    List().setFocus();
    // Down from the first row moves to the second; End moves to the last.
    QTest::keyClick(&List(), Qt::Key_Down);
    EXPECT_EQ(Panel(2), QStringLiteral("Displaying details for Whisper of Thorns"));
    EXPECT_EQ(Panel(1), QStringLiteral("2 of 5"));
    QTest::keyClick(&List(), Qt::Key_End);
    EXPECT_EQ(Panel(2), QStringLiteral("Displaying details for Stone Lantern"));
}

// Returns a new object that the caller owns; dropOn holds it in a unique_ptr. It carries the same
// URL and text data as WindowFixture::Drop.
QMimeData* filesMime(const QStringList& paths) {
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
    mime->setUrls(urls);
    mime->setText(paths.join('\n'));
    return mime;
}

// Drags the files over a widget and, if accepted, drops them; returns whether accepted.
bool dropOn(QWidget* target, const QStringList& paths) {
    // Owns the data for both events and frees it when the function returns.
    std::unique_ptr<QMimeData> mime(filesMime(paths));
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, mime.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::LinkAction, mime.get(), Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

TEST_F(CommandTest, DroppedExchangeFilesOpenAsWithOpen) {
    StartWindow(Example("Arcane.spel"));
    // A text file is refused at drag enter, and so is a drop of two files, even two example files.
    EXPECT_FALSE(dropOn(window.get(), {Data("Notes.txt")}));
    EXPECT_FALSE(dropOn(window.get(), {Example("Maelle.sbok"), Example("Arcane.spel")}));
    EXPECT_EQ(RowTexts(), ArcaneRows);

    // On a text box too: the file opens, its path is not typed into the box.
    EXPECT_TRUE(dropOn(Control("txt_Range"), {Example("Maelle.sbok")}));
    // A drop on a text box opens Maelle.sbok as a spellbook.
    EXPECT_EQ(window->Fetch_File_Type(), 2);
    EXPECT_EQ(Caption(), "Tomewright Viewer (" + Example("Maelle.sbok") + ")");
    EXPECT_EQ(List().Count(), 3);
    EXPECT_EQ(Panel(2), QStringLiteral("Displaying details for Whisper of Thorns"));
    // The box shows the new file's range, not the dropped path.
    EXPECT_EQ(BoxText("txt_Range"), QStringLiteral("Touch"));

    // A drop on the list's viewport opens the file too.
    EXPECT_TRUE(dropOn(List().viewport(), {Example("Arcane.spel")}));
    EXPECT_EQ(window->Fetch_File_Type(), 1);
    EXPECT_EQ(RowTexts(), ArcaneRows);
    EXPECT_TRUE(TakeMessages().isEmpty());
    EXPECT_TRUE(PointersAtDefault(*window));
}

TEST_F(CommandTest, ExitReleasesTheSpellsAndUnloads) {
    StartWindow(Example("Arcane.spel"));
    // The spy is connected before Exit, so it catches the one unloaded signal.
    QSignalSpy unloaded(window.get(), &Frm_Main::unloaded);
    Choose("Menu_File_Exit");
    // Exit releases the shared collection, hides the window and unloads it once.
    EXPECT_FALSE(Spell_Collection);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(unloaded.count(), 1);

    // The close box unloads without releasing them.
    StartWindow(Example("Arcane.spel"));
    // The close box leaves the collection in place.
    window->close();
    EXPECT_TRUE(Spell_Collection);
}

TEST_F(CommandTest, AboutIsAskedForUnderTheBusyPointer) {
    StartWindow();
    bool busyWhileAsked = false;
    // Records the window's cursor at the moment aboutRequested is emitted.
    QObject::connect(window.get(), &Frm_Main::aboutRequested, window.get(),
                     [&] { busyWhileAsked = window->cursor().shape() == Qt::WaitCursor; });
    Choose("Menu_Help_About");
    EXPECT_TRUE(busyWhileAsked);
    // The busy pointer is reset once the request has been made.
    EXPECT_TRUE(PointersAtDefault(*window));
}

}  // namespace

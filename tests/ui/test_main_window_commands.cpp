// SPDX-License-Identifier: GPL-3.0-or-later
// The window's own commands: loading with a command-line file, File Open and
// its refusals, sorting, the context menu, dropped files, Exit and About.
#include "WindowFixture.h"

#include "model/MousePointer.h"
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

namespace {

// The five spell names of Arcane.spel, in file order. Whenever an Open is refused or fails, the
// Open cases expect exactly these rows to remain.
const QStringList ArcaneRows = {"Ember Lattice", "Whisper of Thorns", "Gloom Ward",
                                "Chorus of Bees", "Stone Lantern"};

// Adds nothing to WindowFixture. It gives these tests their own suite name and uses the fixture's
// window, list, panel and message helpers.
class CommandTest : public WindowFixture {};

// One start-up case: the file given as the command line, and everything the window should show
// once StartWindow has run with it.
struct LoadCase {
    const char* label;
    QString commandFile;
    // The value ShownFileType should return: in these cases 0 for nothing shown, 1 for a spell
    // file and 2 for a spellbook.
    int fileType;
    int rows;
    QString caption;
    QStringList messages;
    // Whether the spellbook frame is visible. The loop also derives the expected window height
    // from it: 8460 when shown, 6720 when hidden.
    bool panelShown;
};

// The tail of the refusal for a path of no known kind. The message is the path in double quotes
// followed by this text, so a path that is already quoted ends up with two quote marks on each
// side.
const QString UnknownKindText = QStringLiteral(
    " was not opened: TW Viewer opens spell files (.spel) and spellbook files (.sbok).");

// Each case restarts the window with its command file and checks kind, rows, caption, messages,
// panel, height and pointers together, so one case cannot pass on state left by the one before.
TEST_F(CommandTest, LoadOpensTheCommandLineFileByItsLastFourCharacters) {
    QTemporaryDir folder;
    const QString upper = folder.filePath("Arcane.SPEL");
    // The upper-case copy lives in a temporary folder. The ASSERT stops the test if the copy
    // fails, because every later check on that path would then be meaningless.
    ASSERT_TRUE(QFile::copy(Example("Arcane.spel"), upper));
    const QString arcane = Example("Arcane.spel");
    const QString maelle = Example("Maelle.sbok");
    // Wrapped in quotes, the path ends with a quote mark instead of an extension, so it is refused
    // as an unknown kind rather than opened.
    const QString quoted = '"' + arcane + '"';
    // The caption of a window with no file shown. Every empty, blank or refused start expects to
    // leave this caption in place.
    const QString created = QStringLiteral(" Tomewright Viewer");
    const std::vector<LoadCase> cases = {
        {.label = "no file",
         .commandFile = "",
         .fileType = 0,
         .rows = 0,
         .caption = created,
         .messages = {},
         .panelShown = true},
        {.label = "blanks only",
         .commandFile = "   ",
         .fileType = 0,
         .rows = 0,
         .caption = created,
         .messages = {},
         .panelShown = true},
        {.label = "a spell file",
         .commandFile = arcane,
         .fileType = 1,
         .rows = 5,
         .caption = "Tomewright Viewer (" + arcane + ")",
         .messages = {},
         .panelShown = false},
        {.label = "a spellbook",
         .commandFile = maelle,
         .fileType = 2,
         .rows = 3,
         .caption = "Tomewright Viewer (" + maelle + ")",
         .messages = {},
         .panelShown = true},
        // Extensions are compared without regard to case.
        {.label = "upper case",
         .commandFile = upper,
         .fileType = 1,
         .rows = 5,
         .caption = "Tomewright Viewer (" + upper + ")",
         .messages = {},
         .panelShown = false},
        // A path that names no kind is told so, and the window stays as created.
        {.label = "in quotes",
         .commandFile = quoted,
         .fileType = 0,
         .rows = 0,
         .caption = created,
         .messages = {'"' + quoted + '"' + UnknownKindText},
         .panelShown = true},
        {.label = "wrong first line",
         .commandFile = Data("BadMagic.spel"),
         .fileType = 0,
         .rows = 0,
         .caption = created,
         .messages = {"Invalid File requested for Import"},
         .panelShown = true},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.label);
        StartWindow(c.commandFile);
        EXPECT_EQ(window->ShownFileType(), c.fileType);
        EXPECT_EQ(List().Count(), c.rows);
        EXPECT_EQ(Caption(), c.caption);
        EXPECT_EQ(TakeMessages(), c.messages);
        EXPECT_EQ(Control("fra_Spellbook")->isVisible(), c.panelShown);
        // The two heights belong to the window with and without the spellbook frame. A spell file
        // hides the frame, and the window shrinks to 6720.
        EXPECT_EQ(window->Height(), c.panelShown ? 8460 : 6720);
        // With rows, panel 1 reads "1 of N", for example "1 of 5" for Arcane.spel, so the first
        // row is selected after a load. With no rows it stays empty.
        EXPECT_EQ(Panel(1), c.rows > 0 ? QStringLiteral("1 of %1").arg(c.rows) : QString());
        EXPECT_TRUE(PointersAtDefault(*window));
    }
}

TEST_F(CommandTest, LoadGivesBackThePointerItFound) {
    // The start-up shows the window under the busy pointer and resets it after.
    MousePointer::SetScreen(MousePointer::Hourglass);
    StartWindow(Example("Maelle.sbok"));
    EXPECT_EQ(MousePointer::Screen(), MousePointer::Hourglass);
    // Put back to the default so the second start begins from the normal pointer, and only a
    // pointer left by the spellbook itself would fail it.
    MousePointer::SetScreen(MousePointer::Default);
    // Shown by itself, a spellbook's busy pointer does not stay behind.
    StartWindow(Example("Maelle.sbok"));
    EXPECT_TRUE(PointersAtDefault(*window));
}

// One File Open case. Each case first shows Arcane.spel, so every field describes the result
// relative to that file.
struct OpenCase {
    const char* label;
    QString path;  // empty: the dialog is cancelled
    QStringList rows;
    QString caption;  // empty: unchanged
    // Panel 2's text after the Open. A successful read of a file with spells shows its first
    // spell's details there.
    QString panel2;
    QString message;  // the one message; empty: none
};

TEST_F(CommandTest, OpenRequestsAndTheirRefusals) {
    QTemporaryDir folder;
    // A dot in the folder name checks that the extension is taken from the file name's last dot,
    // not from a dot anywhere in the path.
    ASSERT_TRUE(QDir(folder.path()).mkpath("books.v2"));
    const QString dotted = folder.filePath("books.v2/Arcane.spel");
    ASSERT_TRUE(QFile::copy(Example("Arcane.spel"), dotted));
    const QString versioned = folder.filePath("Arcane.v2.spel");
    ASSERT_TRUE(QFile::copy(Example("Arcane.spel"), versioned));
    // This name contains .spel, but its last extension is .txt, so it is refused as an invalid
    // type.
    const QString renamed = folder.filePath("Arcane.spel.txt");
    ASSERT_TRUE(QFile::copy(Example("Arcane.spel"), renamed));
    // This file is never created, so the Open reports "File not found" followed by the full path.
    const QString missing = folder.filePath("Gone.spel");
    const QString arcaneCaption = "Tomewright Viewer (" + Example("Arcane.spel") + ")";
    const QString invalidType =
        QStringLiteral("A file of an invalid type was requested to be opened");

    // Whatever is refused or fails leaves the rows, records, caption and
    // File_Type of the file shown before, and an empty panel 2.
    const std::vector<OpenCase> cases = {
        {.label = "cancel",
         .path = "",
         .rows = ArcaneRows,
         .caption = "",
         .panel2 = "",
         .message = ""},
        {.label = "another type",
         .path = Data("Notes.txt"),
         .rows = ArcaneRows,
         .caption = "",
         .panel2 = "",
         .message = invalidType},
        {.label = "last dot decides",
         .path = versioned,
         .rows = ArcaneRows,
         .caption = "Tomewright Viewer (" + versioned + ")",
         .panel2 = "Displaying details for Ember Lattice",
         .message = ""},
        {.label = "an earlier extension",
         .path = renamed,
         .rows = ArcaneRows,
         .caption = "",
         .panel2 = "",
         .message = invalidType},
        {.label = "dot in the folder",
         .path = dotted,
         .rows = ArcaneRows,
         .caption = "Tomewright Viewer (" + dotted + ")",
         .panel2 = "Displaying details for Ember Lattice",
         .message = ""},
        {.label = "wrong first line",
         .path = Data("BadMagic.spel"),
         .rows = ArcaneRows,
         .caption = "",
         .panel2 = "",
         .message = "Invalid File requested for Import"},
        {.label = "no spells",
         .path = Data("Empty.spel"),
         .rows = {},
         .caption = "Tomewright Viewer (" + Data("Empty.spel") + ")",
         .panel2 = "",
         .message = ""},
        {.label = "missing file",
         .path = missing,
         .rows = ArcaneRows,
         .caption = "",
         .panel2 = "",
         .message = "File not found: " + missing},
        {.label = "one line short",
         .path = Data("Short.spel"),
         .rows = ArcaneRows,
         .caption = "",
         .panel2 = "",
         .message = "Input past end of file: line 5 is missing"},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.label);
        StartWindow(Example("Arcane.spel"));
        Open(c.path);
        // Every case expects type 1 afterwards. A successful Open of a spell file keeps it, and a
        // refusal keeps the Arcane file shown before.
        EXPECT_EQ(window->ShownFileType(), 1);
        EXPECT_EQ(RowTexts(), c.rows);
        // Rows and records are counted against each other, so a failed read cannot leave rows
        // without records or records without rows.
        EXPECT_EQ(static_cast<int>(shown.spells.size()), c.rows.size())
            << "rows and records stay one to one";
        // An empty expected caption means unchanged, so the check falls back to Arcane's caption.
        EXPECT_EQ(Caption(), c.caption.isEmpty() ? arcaneCaption : c.caption);
        EXPECT_EQ(Panel(2), c.panel2);
        const QStringList messages = TakeMessages();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(u';').toStdString();
        } else {
            // ASSERT ends the case before messages.first() is read when the count is wrong.
            ASSERT_EQ(messages.size(), 1) << messages.join(u';').toStdString();
            EXPECT_EQ(messages.first(), c.message);
        }
        // The invalid-type refusal is skipped here. Every other case, failures included, expects
        // SpellViewer to be null after the Open.
        if (c.message != invalidType) {
            EXPECT_EQ(window->SpellViewer(), nullptr) << "an Open releases its reader";
        }
        EXPECT_TRUE(PointersAtDefault(*window));
    }
}

TEST_F(CommandTest, OpeningAFileWithoutSpellsEmptiesThePanel) {
    StartWindow(Example("Arcane.spel"));
    EXPECT_EQ(BoxText("txt_Range"), QStringLiteral("30 yards"));
    Open(Data("Empty.spel"));
    EXPECT_TRUE(TakeMessages().isEmpty());
    // Arcane's first spell filled txt_Range with "30 yards". An empty file must clear it and the
    // other detail controls rather than leave the last spell showing.
    EXPECT_EQ(BoxText("txt_Range"), QString());
    EXPECT_EQ(DropDownText("cbo_Components"), QString());
    EXPECT_TRUE(SelectedSchools().isEmpty());
    EXPECT_EQ(Panel(1), QString());
    EXPECT_EQ(Panel(2), QString());
}

TEST_F(CommandTest, SpellbookPanelFollowsTheKindOfFile) {
    StartWindow();
    Open(Data("Padded.sbok"));
    EXPECT_EQ(window->ShownFileType(), 2);
    EXPECT_EQ(window->Height(), 8460);
    // The schools list grows with the spellbook frame: 259 high at window height 8460, 139 at
    // 6720.
    EXPECT_EQ(Control("lst_Schools")->height(), 259);
    EXPECT_TRUE(Control<QMenu>("Menu_Spellbook")->menuAction()->isVisible());
    // The box shows the header name trimmed, while shown.header keeps the blanks read from
    // Padded.sbok.
    EXPECT_EQ(BoxText("txt_SB"), QStringLiteral("Grimoire of Ash")) << "shown trimmed";
    EXPECT_EQ(shown.header.Name(), QStringLiteral("  Grimoire of Ash  "))
        << "the value keeps its blanks";
    EXPECT_EQ(BoxText("txt_Race"), QStringLiteral("Elf"));
    EXPECT_EQ(BoxText("txt_Class"), QStringLiteral("Mage"));
    EXPECT_EQ(BoxText("txt_4"), QStringLiteral("1"));
    EXPECT_EQ(BoxText("txt_5"), QString());

    Open(Example("Arcane.spel"));
    EXPECT_EQ(window->Height(), 6720);
    EXPECT_EQ(Control("lst_Schools")->height(), 139);
    EXPECT_FALSE(Control<QMenu>("Menu_Spellbook")->menuAction()->isVisible());
    // A spell file hides the spellbook boxes but leaves the last spellbook's header in
    // shown.header untouched.
    for (const char* box : {"txt_SB", "txt_3", "txt_9"}) EXPECT_FALSE(Control(box)->isVisible());
    EXPECT_EQ(shown.header.Name(), QStringLiteral("  Grimoire of Ash  "))
        << "a spell file keeps them";

    Open(Example("Maelle.sbok"));
    EXPECT_EQ(window->Height(), 8460);
    for (const char* box : {"txt_SB", "txt_3", "txt_9"}) EXPECT_TRUE(Control(box)->isVisible());
    EXPECT_EQ(BoxText("txt_Level"), QStringLiteral("7"));
    EXPECT_TRUE(Action("Menu_Spellbook_Replace")->isChecked()) << "options keep their marks";
}

TEST_F(CommandTest, HeaderClicksAlternateTheOrderWhicheverColumn) {
    StartWindow(Example("Arcane.spel"));
    // Row 2 is selected and row 3 unchecked before sorting, so each click can check that the
    // selection and the check marks follow their spells to new rows.
    ClickRow(2);                  // Whisper of Thorns, level 1
    List().SetChecked(3, false);  // Gloom Ward
    struct Click {
        int column;
        QStringList rows;
        QString position;
    };
    // The flag flips on every click, whatever the column. The first click sets SortDescending
    // true, the second sets it false although it moves to column 1 (names A to Z, Whisper last, so
    // "5 of 5"), and the third sets it true again (Z to A, so "1 of 5").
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
    bool descending = false;
    for (const Click& click : clicks) {
        ClickHeader(click.column);
        descending = !descending;
        EXPECT_EQ(window->SortDescending(), descending);
        EXPECT_EQ(RowTexts(), click.rows);
        EXPECT_EQ(Panel(1), click.position);
        EXPECT_EQ(List().SelectedItemText(), QStringLiteral("Whisper of Thorns"));
        // Only Gloom Ward stays unchecked, wherever the sort puts it.
        for (int i = 1; i <= 5; ++i) EXPECT_EQ(List().Checked(i), List().Text(i) != "Gloom Ward");
        EXPECT_TRUE(PointersAtDefault(*window));
    }
    // The link between rows and records survives the sort.
    ClickRow(1);
    // After the last sort, row 1 is Whisper of Thorns, so its details and the range "Touch" show.
    // Record(1) is still Ember Lattice, because sorting reorders the rows and never the records.
    EXPECT_EQ(Panel(2), QStringLiteral("Displaying details for Whisper of Thorns"));
    EXPECT_EQ(BoxText("txt_Range"), QStringLiteral("Touch"));
    EXPECT_EQ(Record(1).Fetch_Spell_Name(), QStringLiteral("Ember Lattice")) << "file order kept";
}

TEST_F(CommandTest, HeaderClickOnAnEmptyListIsNoFailure) {
    StartWindow();
    ClickHeader(1);
    EXPECT_TRUE(TakeMessages().isEmpty());
    EXPECT_EQ(Panel(1), QString());
    // Even with no rows, the click flips the order flag to descending and reports nothing.
    EXPECT_TRUE(window->SortDescending());
    EXPECT_TRUE(PointersAtDefault(*window));
}

TEST_F(CommandTest, ContextMenuChecksAndUnchecksEveryRow) {
    StartWindow(Example("Arcane.spel"));
    ClickRow(3);
    auto* popUp = Control<QMenu>("Menu_PopUp");
    // Row 5 is right-clicked while row 3 is selected, so the test can tell that opening the menu
    // does not move the selection.
    RightClickRow(5);
    EXPECT_TRUE(popUp->isVisible()) << "the right button opens the context menu";
    EXPECT_EQ(List().SelectedIndex(), 3) << "and leaves the selection";
    Choose("PopUp_UnCheck");
    // The pop-up is hidden here, and the following Choose still works, so the menu's actions do
    // not depend on the menu being shown.
    popUp->hide();
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(List().Checked(i)) << i;
    const QString status = Panel(2);
    // One row is checked first, so PopUp_Check is seen to set every row rather than toggle each
    // one.
    List().SetChecked(2, true);
    Choose("PopUp_Check");
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(List().Checked(i)) << i;
    EXPECT_EQ(Panel(2), status) << "nothing else changes";
    EXPECT_EQ(List().SelectedIndex(), 3);

    // With no rows, both menu commands do nothing and raise no message.
    Open(Data("Empty.spel"));
    Choose("PopUp_Check");
    Choose("PopUp_UnCheck");
    EXPECT_EQ(List().Count(), 0);
    EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_F(CommandTest, KeyboardMovesThroughTheSpells) {
    StartWindow(Example("Arcane.spel"));
    List().setFocus();
    // Down moves from row 1 to row 2 and updates both panels. End then jumps to the last spell.
    QTest::keyClick(&List(), Qt::Key_Down);
    EXPECT_EQ(Panel(2), QStringLiteral("Displaying details for Whisper of Thorns"));
    EXPECT_EQ(Panel(1), QStringLiteral("2 of 5"));
    QTest::keyClick(&List(), Qt::Key_End);
    EXPECT_EQ(Panel(2), QStringLiteral("Displaying details for Stone Lantern"));
}

TEST_F(CommandTest, DroppedExchangeFilesOpenAsWithOpen) {
    StartWindow(Example("Arcane.spel"));
    // One file of another kind is taken and refused with the kinds the viewer opens.
    EXPECT_TRUE(Drop(window.get(), {Data("Notes.txt")}));
    EXPECT_EQ(TakeMessages(), QStringList{'"' + Data("Notes.txt") + '"' + UnknownKindText});
    // Two files at once are not accepted: Drop returns false, and the Arcane rows and file type
    // stay.
    EXPECT_FALSE(Drop(window.get(), {Example("Maelle.sbok"), Example("Arcane.spel")}));
    EXPECT_EQ(RowTexts(), ArcaneRows);
    EXPECT_EQ(window->ShownFileType(), 1);

    // On a text box too: the file opens, its path is not typed into the box.
    EXPECT_TRUE(Drop(Control("txt_Range"), {Example("Maelle.sbok")}));
    EXPECT_EQ(window->ShownFileType(), 2);
    EXPECT_EQ(Caption(), "Tomewright Viewer (" + Example("Maelle.sbok") + ")");
    EXPECT_EQ(List().Count(), 3);
    EXPECT_EQ(Panel(2), QStringLiteral("Displaying details for Whisper of Thorns"));
    EXPECT_EQ(BoxText("txt_Range"), QStringLiteral("Touch"));

    // Drops on the list arrive at its viewport, not at the list widget itself.
    EXPECT_TRUE(Drop(List().viewport(), {Example("Arcane.spel")}));
    EXPECT_EQ(window->ShownFileType(), 1);
    EXPECT_EQ(RowTexts(), ArcaneRows);
    EXPECT_TRUE(TakeMessages().isEmpty());
    EXPECT_TRUE(PointersAtDefault(*window));
}

TEST_F(CommandTest, ExitReleasesTheSpellsAndUnloads) {
    StartWindow(Example("Arcane.spel"));
    // The spy counts unloaded signals, and Exit must emit exactly one.
    QSignalSpy unloaded(window.get(), &Frm_Main::unloaded);
    Choose("Menu_File_Exit");
    EXPECT_TRUE(shown.spells.empty());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(unloaded.count(), 1);

    // The close box unloads without releasing them.
    StartWindow(Example("Arcane.spel"));
    window->close();
    // Closing the window directly leaves shown.spells filled, unlike Exit, which empties it.
    EXPECT_FALSE(shown.spells.empty());
}

TEST_F(CommandTest, AboutIsAskedForUnderTheBusyPointer) {
    StartWindow();
    bool busyWhileAsked = false;
    QObject::connect(window.get(), &Frm_Main::aboutRequested, window.get(),
                     [&] { busyWhileAsked = window->cursor().shape() == Qt::WaitCursor; });
    Choose("Menu_Help_About");
    EXPECT_TRUE(busyWhileAsked);
    EXPECT_TRUE(PointersAtDefault(*window));
}

}  // namespace

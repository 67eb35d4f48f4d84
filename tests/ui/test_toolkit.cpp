// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit layer on real widgets: the list view binding, the pick lists,
// text boxes, the file dialog and message box seams, pointers.
#include "UiTestEnvironment.h"

#include "exchange/ListRows.h"
#include "model/TW_Error.h"
#include "ui/toolkit/ChooseOnlyComboBox.h"
#include "ui/toolkit/FileOpenDialog.h"
#include "ui/toolkit/ImageToolbar.h"
#include "ui/toolkit/MessageBox.h"
#include "ui/toolkit/MultiSelectListBox.h"
#include "ui/toolkit/PointerScope.h"
#include "ui/toolkit/ReportListModel.h"
#include "ui/toolkit/ReportListView.h"
#include "ui/toolkit/RichTextBox.h"
#include "ui/toolkit/StatusBar.h"
#include "ui/toolkit/TextBox.h"
#include "ui/toolkit/Twips.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolButton>

#include <vector>

namespace {

// Runs the action and returns the TW_Error number it throws, or 0 when it returns normally, so a
// check against 0 proves the call did not fail; exceptions of other types pass through uncaught.
int errorNumber(const std::function<void()>& action) {
    try {
        action();
    } catch (const TW_Error& error) {
        return error.Number();
    }
    return 0;
}

// Gives each list test a ReportListView with three columns, shown and exposed before the test body
// runs, so visual rects, check-box positions and clicks fall on real geometry. The 253 width
// matches TwipsToPixels(3800), and the 505 by 105 size matches the TwipsRect case at the end of
// the file.
class ListFixture : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        list.SetColumns({"Spell Name", "Level", "Caster"}, {253, 47, 183});
        list.resize(505, 105);
        list.show();
        // Without an exposed window, visualRect and the header positions can be empty, and the
        // clicks below would miss; an ASSERT here stops the test instead.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    // Rows of (name, level, author), ticked, added the way the reader adds them.
    void Fill(const std::vector<std::array<QString, 3>>& rows, bool locked = true) {
        // By default the fill is suspended, so all rows reach the model in one batch; passing
        // false publishes each row as it is added.
        if (locked) list.LockWindowUpdate();
        list.Clear();
        for (const auto& r : rows) {
            // Add returns the new row's 1-based position, which every setter here takes; sub-items
            // 1 and 2 are the Level and Caster columns.
            const int i = list.Add();
            list.SetChecked(i, true);
            list.SetText(i, r[0]);
            list.SetSubItems(i, 1, r[1]);
            list.SetSubItems(i, 2, r[2]);
        }
        if (locked) list.UnlockWindowUpdate();
    }

    // Reads one column in the list's current display order, from position 1 to Count; after a sort
    // it returns the sorted order. Sub-item 0 means the name, read through Text.
    QStringList Column(int subItem) const {
        QStringList texts;
        for (int i = 1; i <= list.Count(); ++i) {
            texts.append(subItem == 0 ? list.Text(i) : list.SubItems(i, subItem));
        }
        return texts;
    }

    // Turns a 1-based position into the model's 0-based row. It defaults to column 1 so the click
    // lands away from the check box in column 0.
    QPoint RowPoint(int index, int column = 1) const {
        return list.visualRect(list.Model().index(index - 1, column)).center();
    }

    // Builds a style option like the one the view paints the name cell with, including the check
    // indicator, so the style reports where the box is drawn; a click at its centre toggles the
    // tick.
    QPoint CheckPoint(int index) const {
        QStyleOptionViewItem option;
        option.initFrom(list.viewport());
        option.rect = list.visualRect(list.Model().index(index - 1, 0));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        return list.style()
            ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list)
            .center();
    }

    ReportListView list;
};

// The level "10" shows sorting is by text, the lower-case name shows case is ignored, and the two
// authors that differ only in case show that equal keys keep their order.
const std::vector<std::array<QString, 3>> ThreeSpells = {
    {"Gloom Ward", "2", "Aldric Venn"},
    {"ember Lattice", "10", "Maelle Corbin"},
    {"Whisper", "1", "aldric venn"},
};

// An empty list has position 0 selected, and asking for the selected text fails with ObjectNotSet
// instead of returning an empty string.
TEST_F(ListFixture, FirstRowAddedToAnEmptyListIsSelectedAndStaysSo) {
    EXPECT_EQ(list.SelectedIndex(), 0);
    EXPECT_EQ(errorNumber([&] { list.SelectedItemText(); }), TW_Error::ObjectNotSet);

    // Unsuspended on purpose: the first row becomes selected even when rows are published one by
    // one.
    Fill(ThreeSpells, false);
    EXPECT_EQ(list.SelectedIndex(), 1);
    EXPECT_EQ(list.SelectedItemText(), QStringLiteral("Gloom Ward"));

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.SelectedIndex(), 0);
}

TEST_F(ListFixture, RowsAddedWhileSuspendedArePublishedInOneBatch) {
    // Counts the batches the model publishes; a single rowsInserted means all 500 rows arrived
    // together.
    QSignalSpy inserted(&list.Model(), &QAbstractItemModel::rowsInserted);
    list.LockWindowUpdate();
    list.Clear();
    for (int i = 0; i < 500; ++i) {
        const int row = list.Add();
        list.SetText(row, QStringLiteral("Spell %1").arg(i));
        list.SetChecked(row, true);
    }
    EXPECT_EQ(list.Count(), 500);
    EXPECT_EQ(list.Model().rowCount(), 0) << "the view must not see rows while suspended";
    // The list already knows row 1 is selected before the view has seen any row.
    EXPECT_EQ(list.SelectedIndex(), 1);
    EXPECT_FALSE(list.updatesEnabled());
    list.UnlockWindowUpdate();

    EXPECT_TRUE(list.updatesEnabled());
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(list.Model().rowCount(), 500);
    EXPECT_EQ(list.SelectedIndex(), 1);
    EXPECT_TRUE(list.selectionModel()->isRowSelected(0, QModelIndex()));
    EXPECT_EQ(list.Model().data(list.Model().index(499, 0), Qt::CheckStateRole).toInt(),
              Qt::Checked);
}

// One adoption scenario: whether the view is suspended around AdoptRows, and how many staged rows
// replace the list.
struct AdoptCase {
    const char* name;
    bool suspended;
    std::size_t rows;  // taken from the front of ThreeSpells
};

TEST_F(ListFixture, AdoptedRowsReplaceTheListInOneReset) {
    const AdoptCase cases[] = {
        {.name = "suspended", .suspended = true, .rows = 3},
        {.name = "shown", .suspended = false, .rows = 3},
        {.name = "empty set", .suspended = true, .rows = 0},
    };
    for (const AdoptCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The old rows are selected at position 2 and sorted, so the checks below prove adoption
        // discards the old rows, the old selection and the sort.
        Fill({{"Old", "9", "Someone"}, {"Older", "8", "Else"}});
        list.SetSelectedIndex(2);
        list.SetSorted(true);
        ListRows staged;
        for (std::size_t i = 0; i < c.rows; ++i) {
            const int row = staged.Append();
            // Row 1 is staged unticked. For example, with three rows the ticks are on, off, on,
            // which the loop below reads at 1-based positions as i != 2.
            staged.SetChecked(row, i != 1);
            for (int column = 0; column < 3; ++column)
                staged.SetText(row, column, ThreeSpells[i][static_cast<std::size_t>(column)]);
        }
        // The spies start after Fill, so they count only the adoption: one reset and no inserts,
        // whether suspended or shown.
        QSignalSpy reset(&list.Model(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&list.Model(), &QAbstractItemModel::rowsInserted);
        if (c.suspended) list.LockWindowUpdate();
        list.AdoptRows(std::move(staged));
        if (c.suspended) list.UnlockWindowUpdate();

        EXPECT_EQ(staged.Size(), 0) << "the set is moved, not copied";
        EXPECT_EQ(reset.count(), 1);
        EXPECT_EQ(inserted.count(), 0);
        EXPECT_FALSE(list.Sorted()) << "adopted rows come in file order";
        ASSERT_EQ(list.Count(), static_cast<int>(c.rows));
        EXPECT_EQ(list.Model().rowCount(), static_cast<int>(c.rows));
        for (int i = 1; i <= list.Count(); ++i) {
            const auto& spell = ThreeSpells[static_cast<std::size_t>(i - 1)];
            EXPECT_EQ(Column(0)[i - 1], spell[0]);
            EXPECT_EQ(Column(1)[i - 1], spell[1]);
            EXPECT_EQ(Column(2)[i - 1], spell[2]);
            EXPECT_EQ(list.Checked(i), i != 2);
        }
        // With rows, the first becomes selected; the empty set leaves position 0.
        EXPECT_EQ(list.SelectedIndex(), c.rows > 0 ? 1 : 0);
        EXPECT_EQ(list.selectionModel()->isRowSelected(0, {}), c.rows > 0);
        // Adopted rows behave as added ones: they change and grow as before.
        const int added = list.Add();
        list.SetText(added, QStringLiteral("Added"));
        EXPECT_EQ(list.Text(added), QStringLiteral("Added"));
        // The model grows by one, so Add after adoption appends after the adopted rows.
        EXPECT_EQ(list.Model().rowCount(), static_cast<int>(c.rows) + 1);
    }
}

// Three separate unticks while suspended reach the view as one dataChanged.
TEST_F(ListFixture, ChangesToShownRowsWhileSuspendedAreOneSignal) {
    Fill(ThreeSpells);
    QSignalSpy changed(&list.Model(), &QAbstractItemModel::dataChanged);
    list.LockWindowUpdate();
    for (int i = 1; i <= list.Count(); ++i) list.SetChecked(i, false);
    list.UnlockWindowUpdate();
    EXPECT_EQ(changed.count(), 1);
    for (int i = 1; i <= list.Count(); ++i) EXPECT_FALSE(list.Checked(i));
}

// Rows are valid from 1 to Count and sub-items from 1 to 2. Each call steps just outside those
// bounds and must fail with InvalidPropertyValue; the message names the call by its place in the
// vector.
TEST_F(ListFixture, PositionsOutsideTheListFail) {
    Fill(ThreeSpells);
    const std::vector<std::function<void()>> calls = {
        [&] { list.Text(0); },
        [&] { list.Text(4); },
        [&] { list.SetChecked(4, true); },
        [&] { list.SubItems(1, 3); },
        [&] { list.SubItems(1, 0); },
        [&] { list.SetSelectedIndex(5); },
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(errorNumber(calls[i]), TW_Error::InvalidPropertyValue) << "call " << i;
    }
}

// key is the 0-based column, also the header's sort indicator section; names is the expected name
// column after sorting.
struct SortCase {
    int key;
    Qt::SortOrder order;
    QStringList names;
};

// Author ascending worked through: the first and third spell have authors equal ignoring case, so
// they stay in fill order, and the other author sorts after them, giving Gloom Ward, Whisper,
// ember Lattice.
TEST_F(ListFixture, SortsByColumnTextIgnoringCaseKeepingChecksAndSelection) {
    const std::vector<SortCase> cases = {
        // A level "10" sorts between "1" and "2": texts, not numbers.
        {1, Qt::AscendingOrder, {"Whisper", "ember Lattice", "Gloom Ward"}},
        {1, Qt::DescendingOrder, {"Gloom Ward", "ember Lattice", "Whisper"}},
        // Letter case does not decide: "ember" comes before "Gloom".
        {0, Qt::AscendingOrder, {"ember Lattice", "Gloom Ward", "Whisper"}},
        {0, Qt::DescendingOrder, {"Whisper", "Gloom Ward", "ember Lattice"}},
        // Equal texts ignoring case keep their order.
        {2, Qt::AscendingOrder, {"Gloom Ward", "Whisper", "ember Lattice"}},
    };
    for (const SortCase& c : cases) {
        // Each case refills, so every sort starts from file order with fresh ticks.
        Fill(ThreeSpells);
        list.SetChecked(2, false);  // ember Lattice
        list.SetSelectedIndex(3);   // Whisper
        list.SetSortKey(c.key);
        list.SetSortOrder(c.order);
        list.SetSorted(true);
        EXPECT_EQ(Column(0), c.names) << "key " << c.key << " order " << c.order;
        // The selection follows the row, not the position: Whisper, selected at 3, is first after
        // the ascending level sort and stays selected.
        EXPECT_EQ(list.SelectedItemText(), QStringLiteral("Whisper"));
        EXPECT_TRUE(list.selectionModel()->isRowSelected(list.SelectedIndex() - 1, {}));
        // Ticks move with their rows too; only the row unticked before sorting is unticked after.
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(list.Checked(i), list.Text(i) != "ember Lattice");
        EXPECT_TRUE(list.horizontalHeader()->isSortIndicatorShown());
        EXPECT_EQ(list.horizontalHeader()->sortIndicatorSection(), c.key);
    }
    list.Clear();
    // Clear also drops the sorted state and hides the header indicator.
    EXPECT_FALSE(list.Sorted()) << "a new fill comes in file order";
    EXPECT_FALSE(list.horizontalHeader()->isSortIndicatorShown());
}

TEST_F(ListFixture, ClicksOnRowsCheckBoxesAndHeaders) {
    Fill(ThreeSpells);
    // ItemClick and ColumnClick carry 1-based positions as their first argument; MouseDown carries
    // the button.
    QSignalSpy itemClick(&list, &ReportListView::ItemClick);
    QSignalSpy columnClick(&list, &ReportListView::ColumnClick);
    QSignalSpy mouseDown(&list, &ReportListView::MouseDown);

    // A click on a row selects it and reports it.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, RowPoint(2));
    // RowPoint(2) is in the Level column, so the click selects the row rather than toggling its
    // box.
    EXPECT_EQ(list.SelectedIndex(), 2);
    ASSERT_EQ(itemClick.count(), 1);
    EXPECT_EQ(itemClick.takeFirst().at(0).toInt(), 2);

    // Clicking the selected row again reports it again.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, RowPoint(2, 2));
    // takeFirst emptied the spy, so a count of 1 means the repeat click emitted ItemClick once
    // more.
    EXPECT_EQ(itemClick.count(), 1);
    itemClick.clear();

    // A check box click ticks or clears the box and leaves the selection.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CheckPoint(3));
    EXPECT_FALSE(list.Checked(3));
    EXPECT_EQ(list.SelectedIndex(), 2);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CheckPoint(3));
    EXPECT_TRUE(list.Checked(3));
    EXPECT_EQ(itemClick.count(), 0);

    // The right button reports MouseDown and selects nothing.
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, RowPoint(1));
    EXPECT_EQ(list.SelectedIndex(), 2);
    // At least one MouseDown is required; the last one must name the right button.
    ASSERT_GE(mouseDown.count(), 1);
    EXPECT_EQ(mouseDown.last().at(0).value<Qt::MouseButton>(), Qt::RightButton);

    // Neither Ctrl on the selected row nor a click below the rows leaves no selection.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, RowPoint(2));
    EXPECT_EQ(list.SelectedIndex(), 2);
    // A point 3 pixels above the viewport's bottom edge, below the last row.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      QPoint(10, list.viewport()->height() - 3));
    EXPECT_EQ(list.SelectedIndex(), 2);

    // Headers report their position from 1.
    const QPoint level(list.horizontalHeader()->sectionViewportPosition(1) + 5, 5);
    QTest::mouseClick(list.horizontalHeader()->viewport(), Qt::LeftButton, {}, level);
    ASSERT_EQ(columnClick.count(), 1);
    EXPECT_EQ(columnClick.first().at(0).toInt(), 2);
}

TEST_F(ListFixture, KeyboardMovesTheSelectionAndTicksWithSpace) {
    Fill(ThreeSpells);
    list.setFocus();
    QSignalSpy itemClick(&list, &ReportListView::ItemClick);
    // Fill selected row 1, so Down moves to row 2 and reports it as ItemClick, as a click would.
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.SelectedIndex(), 2);
    ASSERT_EQ(itemClick.count(), 1);
    EXPECT_EQ(itemClick.first().at(0).toInt(), 2);
    // Space toggles the current row's tick, clearing the one Fill set, without moving the
    // selection.
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_FALSE(list.Checked(2));
    EXPECT_EQ(list.SelectedIndex(), 2);
}

// Each case selects the from row, presses the key once, and expects the to row. Left and Right
// stay put, PageDown and PageUp reach the ends of three rows, and W finds Whisper by its first
// letter.
TEST_F(ListFixture, KeysMoveFromRowToRowAsInAList) {
    struct KeyCase {
        Qt::Key key;
        int from;
        int to;
    };
    const KeyCase cases[] = {
        {.key = Qt::Key_End, .from = 1, .to = 3},    {.key = Qt::Key_Home, .from = 3, .to = 1},
        {.key = Qt::Key_Up, .from = 2, .to = 1},     {.key = Qt::Key_Right, .from = 2, .to = 2},
        {.key = Qt::Key_Left, .from = 2, .to = 2},   {.key = Qt::Key_PageDown, .from = 1, .to = 3},
        {.key = Qt::Key_PageUp, .from = 3, .to = 1}, {.key = Qt::Key_W, .from = 1, .to = 3},
    };
    Fill(ThreeSpells);
    list.setFocus();
    for (const KeyCase& c : cases) {
        list.SetSelectedIndex(c.from);
        QTest::keyClick(&list, c.key);
        EXPECT_EQ(list.SelectedIndex(), c.to) << QKeySequence(c.key).toString().toStdString();
        // Typing a name's first letter finds it only while the name column is current.
        EXPECT_EQ(list.currentIndex().column(), 0) << QKeySequence(c.key).toString().toStdString();
    }
    // Typing finds a name also after a click on another column.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, RowPoint(1, 2));
    ASSERT_EQ(list.SelectedIndex(), 1);
    QTest::qWait(QApplication::keyboardInputInterval() + 100);  // a new search, not "ww"
    QTest::keyClick(&list, Qt::Key_W);
    EXPECT_EQ(list.SelectedIndex(), 3);
}

TEST_F(UiTest, ChooseOnlyListSelectsOnlyItsOwnEntries) {
    ChooseOnlyComboBox box;
    box.setAccessibleName(QStringLiteral("Components"));
    // Entries are stored at 0-based indexes, so V,S,M, the seventh, is index 6.
    for (const char* entry : {"V", "S", "M", "V,S", "S,M", "V,M", "V,S,M"}) box.AddItem(entry);
    box.SetListIndex(-1);
    EXPECT_EQ(box.Text(), QString());

    box.SetText(QStringLiteral("V,S,M"));
    EXPECT_EQ(box.ListIndex(), 6);
    EXPECT_EQ(box.Text(), QStringLiteral("V,S,M"));

    // Near-misses: an inner space, lower case, a trailing space and the empty string. Each must
    // fail with InvalidPropertyValue naming the box by its accessible name, even though index -1
    // shows an empty text.
    for (const char* notEntry : {"V, S", "v", "V ", ""}) {
        try {
            box.SetText(QString::fromLatin1(notEntry));
            ADD_FAILURE() << "accepted " << notEntry;
        } catch (const TW_Error& error) {
            EXPECT_EQ(error.Number(), TW_Error::InvalidPropertyValue);
            EXPECT_TRUE(error.Description().contains(QStringLiteral("Components")));
        }
        EXPECT_EQ(box.Text(), QStringLiteral("V,S,M")) << "a refused text changes nothing";
    }
    box.SetListIndex(-1);
    EXPECT_EQ(box.Text(), QString());
}

TEST_F(UiTest, TypingLimitBoundsTypingOnly) {
    TextBox box;
    // The limit is 5: of the 7 typed characters only the first 5 are kept.
    box.SetTypingLimit(5);
    box.show();
    box.setFocus();
    QTest::keyClicks(&box, QStringLiteral("1234567"));
    EXPECT_EQ(box.Text(), QStringLiteral("12345"));

    const QString stored = QStringLiteral("a stored value longer than the limit");
    box.SetText(stored);
    EXPECT_EQ(box.Text(), stored) << "a set text is shown whole";
    EXPECT_EQ(box.cursorPosition(), 0) << "and from its start";
    // With the cursor at the end of a text already past the limit, a typed character is refused,
    // while Backspace still removes one.
    box.setCursorPosition(static_cast<int>(stored.size()));
    QTest::keyClicks(&box, QStringLiteral("x"));
    EXPECT_EQ(box.Text(), stored) << "typing cannot make it longer";
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.Text(), stored.chopped(1)) << "but it can be shortened";
}

// A paste that would pass the limit inserts the part of it that fits, where it goes.
TEST_F(UiTest, PastingPastTheTypingLimitInsertsWhatFits) {
    // Each case sets the text and cursor directly, puts pasted on the system clipboard, pastes,
    // and expects after. Worked: before "ab" with limit 5 leaves room for 3, so pasting 12345 at
    // position 1 inserts 123, giving a123b.
    struct PasteCase {
        const char* label;
        QString before;
        int cursor;
        QString pasted;
        QString after;
    };
    const std::vector<PasteCase> cases = {
        {.label = "into an empty box",
         .before = "",
         .cursor = 0,
         .pasted = "1234567",
         .after = "12345"},
        {.label = "at the end", .before = "ab", .cursor = 2, .pasted = "12345", .after = "ab123"},
        {.label = "in the middle",
         .before = "ab",
         .cursor = 1,
         .pasted = "12345",
         .after = "a123b"},
        {.label = "into a full box",
         .before = "abcde",
         .cursor = 5,
         .pasted = "1",
         .after = "abcde"},
        {.label = "what fits", .before = "ab", .cursor = 0, .pasted = "12", .after = "12ab"},
    };
    for (const PasteCase& c : cases) {
        SCOPED_TRACE(c.label);
        TextBox box;
        box.SetTypingLimit(5);
        box.setText(c.before);
        box.setCursorPosition(c.cursor);
        // The clipboard is shared by the whole application; each case overwrites it before
        // pasting.
        QGuiApplication::clipboard()->setText(c.pasted);
        box.paste();
        EXPECT_EQ(box.Text(), c.after);
    }
}

TEST_F(UiTest, MultiSelectListTogglesOnClick) {
    MultiSelectListBox box;
    for (const char* school : {"Abjuration", "Alteration", "Necromancy"}) box.AddItem(school);
    box.resize(130, 200);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const auto click = [&](int i) {
        QTest::mouseClick(box.viewport(), Qt::LeftButton, {},
                          box.visualItemRect(box.item(i)).center());
    };
    // Plain clicks add to the selection instead of replacing it, so items 0 and 2 end up both
    // selected.
    click(0);
    click(2);
    EXPECT_EQ(box.SelCount(), 2);
    EXPECT_TRUE(box.Selected(0));
    EXPECT_FALSE(box.Selected(1));
    // A second click on a selected item deselects it. Positions here are 0-based, so 3 is past the
    // three items.
    click(0);
    EXPECT_EQ(box.SelCount(), 1);
    EXPECT_FALSE(box.Selected(0));
    EXPECT_EQ(box.List(2), QStringLiteral("Necromancy"));
    EXPECT_EQ(errorNumber([&] { box.Selected(3); }), TW_Error::InvalidPropertyValue);
}

TEST_F(UiTest, RichTextBoxKeepsCrLfLines) {
    RichTextBox box;
    // Four lines, the third empty, so the document holds four blocks, and Text gives back the CR
    // LF separators exactly as set.
    const QString text = QStringLiteral("First line.\r\nSecond line.\r\n\r\nLast.");
    box.SetText(text);
    EXPECT_EQ(box.document()->blockCount(), 4);
    EXPECT_EQ(box.Text(), text);
}

TEST_F(UiTest, FileDialogTakesQueuedAnswersAndReportsCancel) {
    // The description is kept, and the patterns after the bar, with their semicolons turned into
    // spaces, are appended in parentheses.
    EXPECT_EQ(FileOpenDialog::QtFilter("Tomewright Files (*.spel;*.sbok)|*.spel;*.sbok"),
              QStringLiteral("Tomewright Files (*.spel;*.sbok) (*.spel *.sbok)"));

    FileOpenDialog cd;
    cd.SetFilter("Tomewright Files (*.spel;*.sbok)|*.spel;*.sbok");
    cd.SetCancelError(true);
    // ShowOpen takes its answer from the ModalAnswers queue instead of opening a dialog. The
    // dotted folder name shows the title is the part after the last slash.
    ModalAnswers::QueueFileName(QStringLiteral("/books/my.old/Arcane.spel"));
    cd.ShowOpen(nullptr);
    EXPECT_EQ(cd.FileName(), QStringLiteral("/books/my.old/Arcane.spel"));
    EXPECT_EQ(cd.FileTitle(), QStringLiteral("Arcane.spel"));

    // With CancelError set, a cancel throws CancelError and clears FileName.
    ModalAnswers::QueueCancel();
    EXPECT_EQ(errorNumber([&] { cd.ShowOpen(nullptr); }), TW_Error::CancelError);
    EXPECT_EQ(cd.FileName(), QString());

    // Without it, a cancel returns normally and leaves the names empty.
    cd.SetCancelError(false);
    ModalAnswers::QueueCancel();
    EXPECT_EQ(errorNumber([&] { cd.ShowOpen(nullptr); }), 0);
    EXPECT_EQ(cd.FileTitle(), QString());
}

TEST_F(UiTest, MessageBoxHasOkOnlyNoIconAndTheTitle) {
    // Create returns the box unshown, so its icon, title, buttons and text format can be
    // inspected.
    const auto box =
        MessageBox::Create(nullptr, QStringLiteral("You must select at least one School"));
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("TW Viewer"));
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);

    // Show records its text, read back through TakeMessages; the plain text format means the
    // markup stays as typed.
    MessageBox::Show(nullptr, QStringLiteral("<b>shown as typed</b>"));
    EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("<b>shown as typed</b>")});
}

TEST_F(UiTest, PointersShowAndAlwaysRestore) {
    // The screen pointer is the application's override cursor; Hourglass maps to Qt's wait cursor.
    MousePointer::SetScreen(MousePointer::Hourglass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    MousePointer::SetScreen(MousePointer::Hourglass);  // a state, not a stack
    MousePointer::SetScreen(MousePointer::Default);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    QWidget window;
    try {
        // Both scopes end while the exception unwinds the try block, so the checks after the catch
        // prove they restore the pointers on failure too.
        const PointerScope screen = PointerScope::Busy();
        const PointerScope own = PointerScope::Busy(window);
        EXPECT_EQ(PointerScope::Window(window), MousePointer::Hourglass);
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
        throw TW_Error(1, QString(), QStringLiteral("fails half way"));
    } catch (const TW_Error&) {
    }
    EXPECT_EQ(PointerScope::Window(window), MousePointer::Default);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Each scope shows its shapes inside and puts back, at its end, the shapes it
// found, also where they were busy before it began.
TEST_F(UiTest, PointerScopesPutBackWhatTheyFound) {
    using S = MousePointer::Shape;
    // make is a plain function pointer, which the captureless lambdas below convert to.
    struct Case {
        const char* name;
        PointerScope (*make)(QWidget&);
        S screenInside;  // with both pointers busy before the scope
        S windowInside;
        bool touchesWindow;  // the window's own pointer is the scope's too
    };
    const Case cases[] = {
        {"busy screen", [](QWidget&) { return PointerScope::Busy(); }, S::Hourglass, S::Hourglass,
         false},
        {"busy window", [](QWidget& w) { return PointerScope::Busy(w); }, S::Hourglass,
         S::Hourglass, true},
        {"normal", [](QWidget& w) { return PointerScope::Normal(w); }, S::Default, S::Default,
         true},
        {"kept", [](QWidget&) { return PointerScope::Kept(); }, S::Hourglass, S::Hourglass, false},
    };
    // For each scope kind, and with both pointers first normal then first busy, the scope is made,
    // the pointers are left busy inside it, and at its end both must be back to the state before
    // it. The inside values are checked only in the busy case, which the Case columns describe.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const S before : {S::Default, S::Hourglass}) {
            QWidget window;
            MousePointer::SetScreen(before);
            if (before == S::Hourglass) window.setCursor(Qt::WaitCursor);
            {
                const PointerScope scope = c.make(window);
                if (before == S::Hourglass) {
                    EXPECT_EQ(PointerScope::Screen(), c.screenInside);
                    EXPECT_EQ(PointerScope::Window(window), c.windowInside);
                }
                MousePointer::SetScreen(S::Hourglass);  // as a reader leaves it
                // Only scopes that own the window pointer have it changed inside them; the others
                // leave it as set before the scope.
                if (c.touchesWindow) window.setCursor(Qt::WaitCursor);
            }
            EXPECT_EQ(PointerScope::Screen(), before);
            EXPECT_EQ(PointerScope::Window(window), before);
        }
    }
    // Clears the application-wide override so later tests start with the default pointer.
    MousePointer::SetScreen(S::Default);
}

TEST_F(UiTest, StatusPanelsAndToolbarButtons) {
    StatusBar bar;
    bar.AddPanel(80, 80, QStringLiteral("Position"));
    bar.AddPanel(0, 96, QStringLiteral("Status"));
    // Panels are 1-based: panel 1 keeps an empty text, and a third panel does not exist.
    bar.SetPanelText(2, QStringLiteral("Checked Spells Imported"));
    EXPECT_EQ(bar.PanelText(1), QString());
    EXPECT_EQ(bar.PanelText(2), QStringLiteral("Checked Spells Imported"));
    EXPECT_EQ(errorNumber([&] { bar.PanelText(3); }), TW_Error::InvalidPropertyValue);
    // Assistive technology reads the panel's text, and which panel it is.
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(bar.Panel(2));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(QAccessible::Name), QStringLiteral("Checked Spells Imported"));
    EXPECT_EQ(status->text(QAccessible::Description), QStringLiteral("Status"));

    ImageToolbar toolbar;
    // The second field is the Tag that ButtonClick reports, and the third is the tooltip.
    toolbar.AddButton({"Save ", "Save", "Update Spell For Import"}, QIcon());
    toolbar.AddButton({"Import", "Import", "Import Checked Spells"}, QIcon());
    toolbar.show();
    QSignalSpy clicks(&toolbar, &ImageToolbar::ButtonClick);
    // ButtonWidget is 1-based, so this clicks Import, whose ToolbarButton arrives as the signal's
    // first argument.
    QTest::mouseClick(toolbar.ButtonWidget(2), Qt::LeftButton);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.first().at(0).value<ToolbarButton>().Tag, QStringLiteral("Import"));
    // Every button shown has the fixed 23 by 22 size, whatever its icon.
    EXPECT_EQ(toolbar.ButtonWidget(1)->size(), QSize(23, 22));
    EXPECT_EQ(toolbar.ButtonWidget(1)->toolTip(), QStringLiteral("Update Spell For Import"));
}

TEST(Twips, FifteenToAPixel) {
    // At 15 twips a pixel, 7800 gives 520, 3800 gives 253.33, shown as 253, and 285 gives 19.
    EXPECT_EQ(TwipsToPixels(7800), 520);
    EXPECT_EQ(TwipsToPixels(3800), 253);
    EXPECT_EQ(TwipsToPixels(285), 19);
    // Each of left, top, width and height is divided by 15: 120, 480, 7575 and 1575 give 8, 32,
    // 505 and 105.
    EXPECT_EQ(TwipsRect(120, 480, 7575, 1575), QRect(8, 32, 505, 105));
}

}  // namespace

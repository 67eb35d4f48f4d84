// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "ui/toolkit/ChooseOnlyComboBox.h"
#include "ui/toolkit/MultiSelectListBox.h"
#include "ui/toolkit/ReportListModel.h"
#include "ui/toolkit/StatusBar.h"
#include "ui/toolkit/TextBox.h"

#include <QAction>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolButton>
#include <QUrl>

// The base runs first so the modal seam is armed before the library exists; LibraryEngine is
// virtual so a derived fixture picks the engine.
void WindowFixture::SetUp() {
    UiTest::SetUp();
    library = std::make_unique<TestLibrary>(TestLibrary::Options{.engine = LibraryEngine()});
}

void WindowFixture::TearDown() {
    // The window goes first, then the library, which puts its variables back, and only then the
    // base checks, so dialogs raised while the window closes still count.
    window.reset();
    library.reset();
    UiTest::TearDown();
}

void WindowFixture::StartWindow(const QString& commandFile) {
    // The old window is destroyed before the next one is made, so two never exist over shown at
    // once.
    window.reset();
    window = std::make_unique<Frm_Main>(shown);
    window->Load(commandFile);
    window->Show();
    // A fatal assertion in a helper returns only from the helper; the calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

// The answer is queued before the menu item is triggered, because the dialog takes it while the
// action runs.
void WindowFixture::Open(const QString& path) {
    if (path.isEmpty()) {
        ModalAnswers::QueueCancel();
    } else {
        ModalAnswers::QueueFileName(path);
    }
    Choose("Menu_File_Open");
}

// Builds what a file manager gives, file URLs plus the paths joined by newlines, and sends enter
// then drop straight to the target's centre; the drop is sent only when enter was accepted, as in
// a real drag.
bool WindowFixture::Drop(QWidget* target, const QStringList& paths) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
    mime.setUrls(urls);
    mime.setText(paths.join('\n'));
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

void WindowFixture::ClickRow(int index) {
    ReportListView& list = List();
    // Positions from 1 map to model row index-1; the click point is taken from column 1, away from
    // the check indicator in column 0 that ClickCheckBox aims at.
    list.scrollTo(list.Model().index(index - 1, 1));  // as a person scrolls to it
    const QRect row = list.visualRect(list.Model().index(index - 1, 1));
    // A row still off the viewport after scrolling fails here instead of clicking somewhere else.
    ASSERT_TRUE(list.viewport()->rect().contains(row.center()))
        << "row " << index << " is not on screen";
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row.center());
}

void WindowFixture::ClickHeader(int column) {
    QHeaderView* header = List().horizontalHeader();
    // Five pixels inside the section's left edge, halfway down the header; column is counted from
    // 1.
    const QPoint at(header->sectionViewportPosition(column - 1) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

void WindowFixture::RightClickRow(int index) {
    ReportListView& list = List();
    list.scrollTo(list.Model().index(index - 1, 1));
    const QRect row = list.visualRect(list.Model().index(index - 1, 1));
    // Unlike ClickRow, the row is not checked for being on screen.
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, row.center());
}

void WindowFixture::ClickCheckBox(int index) {
    ReportListView& list = List();
    const QModelIndex cell = list.Model().index(index - 1, 0);
    list.scrollTo(cell);
    // Asks the list's own style where it draws the check indicator in that cell, so the click
    // lands on the box under any style.
    QStyleOptionViewItem option;
    option.initFrom(list.viewport());
    option.rect = list.visualRect(cell);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box =
        list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, box.center());
}

void WindowFixture::ClickToolbar(const QString& tag) {
    // Toolbar buttons are found by the object name "Toolbar1_" plus the tag.
    auto* button = Control<QToolButton>(("Toolbar1_" + tag.toStdString()).c_str());
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

void WindowFixture::Choose(const char* actionName) {
    QAction* action = Action(actionName);
    ASSERT_NE(action, nullptr);
    // A greyed-out item fails the test instead of being triggered as if a person could choose it.
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
}

void WindowFixture::SelectSchools(const QStringList& schools) {
    auto* list = Control<MultiSelectListBox>("lst_Schools");
    for (const QString& school : schools) {
        // The school's name must match exactly one item.
        const QList<QListWidgetItem*> found = list->findItems(school, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << school.toStdString();
        list->scrollToItem(found.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(found.first()).center());
    }
}

void WindowFixture::TypeInto(const char* boxName, const QString& text) {
    auto* box = Control<TextBox>(boxName);
    // Selecting all and pressing Delete clears the box through the keyboard, so the box sees only
    // key presses, like a person's.
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

QString WindowFixture::Panel(int panel) const { return Control<StatusBar>("SB")->PanelText(panel); }

QString WindowFixture::BoxText(const char* name) const { return Control<TextBox>(name)->Text(); }

QString WindowFixture::DropDownText(const char* name) const {
    return Control<ChooseOnlyComboBox>(name)->Text();
}

QStringList WindowFixture::SelectedSchools() const {
    const auto* list = Control<MultiSelectListBox>("lst_Schools");
    QStringList selected;
    for (int i = 0; i < list->ListCount(); ++i) {
        if (list->Selected(i)) selected.append(list->List(i));
    }
    return selected;
}

QStringList WindowFixture::RowTexts() const {
    QStringList texts;
    // Positions run from 1 to Count.
    for (int i = 1; i <= List().Count(); ++i) texts.append(List().Text(i));
    return texts;
}

QString WindowFixture::Caption() const { return window->windowTitle(); }

TW_Spell& WindowFixture::Record(int position) const {
    // Positions start at 1, and at() throws std::out_of_range outside 1..size.
    return *shown.spells.at(static_cast<std::size_t>(position - 1));
}

QAction* WindowFixture::Action(const char* name) const {
    // EXPECT rather than ASSERT so a null pointer can still be returned; Choose asserts on it.
    auto* action = window->findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(action, nullptr) << "no menu item " << name;
    return action;
}

ReportListView& WindowFixture::List() const { return window->LV_Spells(); }

bool WindowFixture::PointersAtDefault(const QWidget& window) {
    // Both the application's override cursor and the window's own cursor must be at rest.
    return QGuiApplication::overrideCursor() == nullptr &&
           window.cursor().shape() != Qt::WaitCursor;
}

QString WindowFixture::Data(const QString& name) {
    // TW_TEST_DATA and TW_EXAMPLES are string literals pasted in at compile time.
    return QStringLiteral(TW_TEST_DATA "/ui/") + name;
}

QString WindowFixture::Example(const QString& name) {
    return QStringLiteral(TW_EXAMPLES "/") + name;
}

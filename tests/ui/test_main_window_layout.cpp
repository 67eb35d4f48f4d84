// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as it is created and loaded: controls, captions, geometry in
// twips, menus, toolbar, status bar, tab order and accessible names.
#include "WindowFixture.h"

#include "ui/main/SpellbookPanel.h"
#include "ui/toolkit/ChooseOnlyComboBox.h"
#include "ui/toolkit/ImageToolbar.h"
#include "ui/toolkit/MultiSelectListBox.h"
#include "ui/toolkit/StatusBar.h"
#include "ui/toolkit/Twips.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace {

// Fixture for the layout tests; its helper reports where a control sits, measured in twips from
// the top-left of the client area.
class LayoutTest : public WindowFixture {
protected:
    // The base setup runs first, then StartWindow, so each test starts from a window that is
    // already opened and loaded with no file.
    void SetUp() override {
        WindowFixture::SetUp();
        StartWindow();
    }

    // Left, top, width, height in twips of a control within the client area.
    QRect Twips(const char* name) const {
        // Control's bounds are mapped to the central widget rather than to the parent. A box
        // inside fra_Spellbook therefore reports client-area coordinates, which is why the
        // expected places add the frame's 120 and 5640.
        const QWidget* control = Control(name);
        const QPoint at = control->mapTo(window->centralWidget(), QPoint(0, 0));
        // Each pixel measure goes through PixelsToTwips. At the 15 twips per pixel implied by 520
        // pixels being 7800 twips, an 8-pixel offset reads as 120.
        return {PixelsToTwips(at.x()), PixelsToTwips(at.y()), PixelsToTwips(control->width()),
                PixelsToTwips(control->height())};
    }
};

// The window as created, before any file: an empty list, empty status panels, file type 0, no
// spell viewer, but a spell library already present.
TEST_F(LayoutTest, CreatedStateBeforeAnyFile) {
    // The caption starts with a space when no file name follows it.
    EXPECT_EQ(Caption(), QStringLiteral(" Tomewright Viewer"));
    EXPECT_EQ(List().Count(), 0);
    EXPECT_EQ(Panel(1), QString());
    EXPECT_EQ(Panel(2), QString());
    EXPECT_EQ(window->ShownFileType(), 0);
    EXPECT_FALSE(window->SortDescending());
    EXPECT_EQ(window->SpellViewer(), nullptr);
    EXPECT_NE(window->SpellLibrary(), nullptr);
    EXPECT_EQ(window->Height(), 8460);
    EXPECT_TRUE(Control("fra_Spellbook")->isVisible());
    // The spellbook boxes are shown and empty even though no spellbook file is loaded.
    for (const char* box : {"txt_SB", "txt_Level", "txt_Race", "txt_Class", "txt_1", "txt_9"}) {
        EXPECT_EQ(BoxText(box), QString()) << box;
        EXPECT_TRUE(Control(box)->isVisible()) << box;
    }
    auto* options = Control<QMenu>("Menu_Spellbook");
    EXPECT_TRUE(options->menuAction()->isVisible());
    // All three spellbook options start out checkable and already checked.
    for (const char* item :
         {"Menu_Spellbook_Replace", "Menu_Spellbook_Replace_Details", "Menu_Spellbook_Overwrite"}) {
        EXPECT_TRUE(Action(item)->isCheckable()) << item;
        EXPECT_TRUE(Action(item)->isChecked()) << item;
    }
    // Pick lists: filled, nothing chosen; the schools in the library's order.
    auto* components = Control<ChooseOnlyComboBox>("cbo_Components");
    auto* units = Control<ChooseOnlyComboBox>("cbo_CT");
    // Seven component choices, with "V,S,M" last at index 6, and none chosen.
    EXPECT_EQ(components->ListCount(), 7);
    EXPECT_EQ(components->itemText(6), QStringLiteral("V,S,M"));
    EXPECT_EQ(components->Text(), QString());
    QStringList unitEntries;
    for (int i = 0; i < units->ListCount(); ++i) unitEntries.append(units->itemText(i));
    EXPECT_EQ(unitEntries,
              QStringList({"Segment(s)", "Round(s)", "Turn(s)", "Hour(s)", "Day(s)", "Special"}));
    EXPECT_EQ(units->Text(), QString());
    auto* schools = Control<MultiSelectListBox>("lst_Schools");
    // ASSERT rather than EXPECT, so that List(0) and List(1) below are never read from a shorter
    // list.
    ASSERT_EQ(schools->ListCount(), 23);
    EXPECT_EQ(schools->List(0), QStringLiteral("Abjuration"));
    EXPECT_EQ(schools->List(1), QStringLiteral("All"));
    EXPECT_EQ(schools->SelCount(), 0);
    // Creating the window raises no message for a person to see.
    EXPECT_TRUE(TakeMessages().isEmpty());
}

// Each control's stored place and size in twips, checked against where the layout actually puts
// it.
TEST_F(LayoutTest, ControlsStandWhereTheLayoutPutsThem) {
    struct Place {
        const char* name;
        QRect twips;
    };
    const std::vector<Place> places = {
        {"Toolbar1", {0, 0, 7800, 360}},
        {"LV_Spells", {120, 480, 7575, 1575}},
        {"txt_Duration", {840, 2160, 3015, 285}},
        {"cbo_Components", {5040, 2160, 2655, 315}},
        {"txt_Range", {840, 2520, 3015, 285}},
        {"txt_CT", {5040, 2520, 615, 285}},
        {"cbo_CT", {5760, 2520, 1935, 315}},
        {"txt_AOE", {840, 2880, 3015, 285}},
        {"txt_ST", {5040, 2880, 2655, 285}},
        {"txt_Desc", {120, 3480, 5535, 2115}},
        {"lst_Schools", {5760, 3480, 1935, 3885}},
        {"fra_Spellbook", {120, 5640, 5535, 1695}},
        {"SB", {0, 7425, 7800, 375}},
        {"Label3", {120, 2160, 855, 255}},
        {"Label8", {3960, 2160, 1095, 255}},
        {"Label2", {120, 2520, 615, 255}},
        {"Label6", {3960, 2520, 1095, 255}},
        {"Label4", {120, 2880, 495, 255}},
        {"Label7", {3960, 2880, 1095, 255}},
        {"Label5", {120, 3240, 975, 255}},
        // Within the spellbook frame, 5640 down and 120 across.
        {"txt_SB", {120 + 960, 5640 + 240, 2295, 285}},
        {"txt_Level", {120 + 4080, 5640 + 240, 1335, 285}},
        {"txt_Class", {120 + 720, 5640 + 600, 2055, 285}},
        {"txt_Race", {120 + 3480, 5640 + 600, 1935, 285}},
        {"txt_1", {120 + 480, 5640 + 960, 375, 285}},
        {"txt_5", {120 + 4800, 5640 + 960, 375, 285}},
        {"txt_6", {120 + 960, 5640 + 1320, 375, 285}},
        {"txt_9", {120 + 4200, 5640 + 1320, 375, 285}},
    };
    // Twips are whole pixels here: a stored measure is off by less than a pixel.
    for (const Place& p : places) {
        // The tolerance of 7 is under half of one 15-twip pixel. A measure rounded to the nearest
        // pixel passes; one off by a whole pixel fails.
        const QRect got = Twips(p.name);
        EXPECT_LE(std::abs(got.left() - p.twips.left()), 7) << p.name;
        EXPECT_LE(std::abs(got.top() - p.twips.top()), 7) << p.name;
        EXPECT_LE(std::abs(got.width() - p.twips.width()), 7) << p.name;
        EXPECT_LE(std::abs(got.height() - p.twips.height()), 7) << p.name;
    }
    // 520 pixels at 15 twips each gives 7800 twips.
    EXPECT_EQ(window->centralWidget()->size(), QSize(520, 520)) << "7800 by 7800 twips";
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    // The window can be shrunk and grown (minimum below, maximum above the current size), and it
    // has minimize and maximize buttons.
    EXPECT_LT(window->minimumSize().height(), window->height()) << "it may be made smaller";
    EXPECT_LT(window->minimumSize().width(), window->width());
    EXPECT_GT(window->maximumSize().height(), window->height()) << "and larger";
    EXPECT_GT(window->maximumSize().width(), window->width());
    // The window background is the fixed grey 192,192,192.
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(192, 192, 192));
}

// A resize to try, as a pixel change from the stored size; negative values shrink the window.
struct SizeCase {
    const char* name;
    QSize change;  // from the stored size, in pixels
};

// Made larger, the spell list and the description take the room, and what
// stands right of or below them moves along; made smaller, the controls keep
// their places and scroll. The toolbar and the status bar hold the edges.
TEST_F(LayoutTest, AResizedWindowGivesItsRoomToTheListAndTheDescription) {
    // The stored size is taken once, so every case resizes from the same base, and the last case
    // returns the window to it.
    const QSize stored = window->size();
    const std::vector<SizeCase> cases = {
        {"larger", {150, 60}},
        {"larger by an odd height", {30, 7}},
        {"smaller", {-200, -150}},
        {"stored", {0, 0}},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        window->resize(stored + c.change);
        // Events are processed so the layout reacts to the resize before anything is measured.
        QApplication::processEvents();
        ASSERT_EQ(window->size(), stored + c.change);
        // Resizing the window does not change the value Height() reports.
        EXPECT_EQ(window->Height(), 8460) << "the stored height stays";
        const QSize central = window->centralWidget()->size();
        // Only growth moves controls, so shrinking counts as 0. Pixels become twips at 15 each: a
        // width change of +150 gives dx 2250, making LV_Spells 7575+2250 = 9825 wide.
        const int dx = std::max(0, c.change.width()) * 15;
        const int dy = std::max(0, c.change.height());
        // Extra height is split between two controls. The list gets the floor half and the
        // description the remainder. For +7 pixels the list gains 3×15 = 45 twips and the
        // description 4×15 = 60; for +60 each gains 450.
        const int list = dy / 2 * 15;
        const int description = (dy - dy / 2) * 15;
        // Toolbar and status bar span the actual client area, so their expected sizes come from
        // its measured pixels, not from the stored layout.
        const int wide = PixelsToTwips(central.width());
        const int high = PixelsToTwips(central.height());
        struct Place {
            const char* name;
            QRect twips;
        };
        // Controls below the list move down by the list's gain. fra_Spellbook, below both the list
        // and the description, moves by both gains.
        const std::vector<Place> places = {
            {"Toolbar1", {0, 0, wide, 360}},
            {"LV_Spells", {120, 480, 7575 + dx, 1575 + list}},
            {"txt_Duration", {840, 2160 + list, 3015, 285}},
            {"cbo_Components", {5040 + dx, 2160 + list, 2655, 315}},
            {"Label6", {3960 + dx, 2520 + list, 1095, 255}},
            {"txt_ST", {5040 + dx, 2880 + list, 2655, 285}},
            {"Label5", {120, 3240 + list, 975, 255}},
            {"txt_Desc", {120, 3480 + list, 5535 + dx, 2115 + description}},
            {"lst_Schools", {5760 + dx, 3480 + list, 1935, 3885 + description}},
            {"fra_Spellbook", {120, 5640 + list + description, 5535, 1695}},
            {"SB", {0, high - 375, wide, 375}},
        };
        for (const Place& p : places) {
            const QRect got = Twips(p.name);
            EXPECT_LE(std::abs(got.left() - p.twips.left()), 7) << p.name;
            EXPECT_LE(std::abs(got.top() - p.twips.top()), 7) << p.name;
            EXPECT_LE(std::abs(got.width() - p.twips.width()), 7) << p.name;
            EXPECT_LE(std::abs(got.height() - p.twips.height()), 7) << p.name;
        }
        // The names take the list's extra width.
        EXPECT_LE(std::abs(PixelsToTwips(List().horizontalHeader()->sectionSize(0)) - 3800 - dx),
                  7);
        // Among these cases only "smaller" reduces the width, and it also reduces the height. That
        // is the one case where the client area must show its vertical scroll bar.
        const bool scrolls = c.change.width() < 0;
        EXPECT_EQ(Control<QScrollArea>("ClientScroller")->verticalScrollBar()->isVisible(),
                  scrolls);
    }
}

// Fixed texts: label captions, menu titles and items, list column headers, toolbar button data and
// status bar panel fonts.
TEST_F(LayoutTest, CaptionsOfLabelsMenusColumnsAndButtons) {
    const std::vector<std::pair<const char*, const char*>> labels = {
        {"Label3", "Duration:"},     {"Label8", "Components:"}, {"Label2", "Range:"},
        {"Label6", "Casting Time:"}, {"Label4", "AoE:"},        {"Label7", "Saving Throw:"},
        {"Label5", "Description:"},  {"lbl_SB", "Spellbook:"},  {"lbl_Level", "Level:"},
        {"lbl_Class", "Class:"},     {"lbl_Race", "Race:"},     {"lbl_1", "1st:"},
        {"lbl_2", "2nd:"},           {"lbl_3", "3rd:"},         {"lbl_9", "9th:"}};
    for (const auto& [name, caption] : labels) {
        EXPECT_EQ(Control<QLabel>(name)->text(), QString::fromLatin1(caption)) << name;
    }

    // The lambda is called at once to collect the menu bar titles in order.
    const QStringList menuBar = [&] {
        QStringList titles;
        for (QAction* a : window->menuBar()->actions()) titles.append(a->text());
        return titles;
    }();
    EXPECT_EQ(menuBar, QStringList({"&File", "&Spellbook Options", "&About"}))
        << "Menu_PopUp is never in the menu bar";
    // Each item is listed as "objectName=text", with a separator written as "-". Every item
    // visited is also checked for having no shortcut.
    const auto items = [&](const char* menu) {
        QStringList texts;
        for (QAction* a : Control<QMenu>(menu)->actions()) {
            texts.append(a->objectName() + '=' + (a->isSeparator() ? "-" : a->text()));
            EXPECT_TRUE(a->shortcut().isEmpty()) << "no menu item has a shortcut key";
        }
        return texts;
    };
    EXPECT_EQ(items("Menu_File"),
              QStringList({"Menu_File_Open=&Open", "Menu_File_Print_Cards=Print Spell &Cards...",
                           "Menu_File_Browse_Library=Browse &Library...", "File_Menu_Divider1=-",
                           "Menu_File_Exit=&Exit"}));
    EXPECT_EQ(items("Menu_Spellbook"),
              QStringList({"Menu_Spellbook_Replace=&Replace Existing Spellbook List",
                           "Menu_Spellbook_Replace_Details=Replace Existing Spellbook &Details",
                           "Divider_Options_1=-",
                           "Menu_Spellbook_Overwrite=&Overwrite Existing Spell Details"}));
    EXPECT_EQ(items("Menu_Help"), QStringList({"Menu_Help_About=&About"}));
    EXPECT_EQ(items("Menu_PopUp"), QStringList({"PopUp_Check=&Check All Spells", "PopUp_Divide_1=-",
                                                "PopUp_UnCheck=&Uncheck All Spells"}));

    QHeaderView* header = List().horizontalHeader();
    const QStringList headers = {"Spell Name", "Level", "Caster"};
    const QList<int> widths = {3800, 700, 2750};
    // Header texts must match exactly; column widths are checked in twips within the same 7-twip
    // tolerance.
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(List().model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
        EXPECT_LE(std::abs(PixelsToTwips(header->sectionSize(c)) - widths[c]), 7);
    }

    auto* toolbar = Control<ImageToolbar>("Toolbar1");
    // Buttons are numbered from 1, so exactly two means indexes 1 and 2.
    ASSERT_EQ(toolbar->ButtonCount(), 2);
    EXPECT_EQ(toolbar->Button(1).Key, QStringLiteral("Save "));
    EXPECT_EQ(toolbar->Button(1).Tag, QStringLiteral("Save"));
    EXPECT_EQ(toolbar->Button(1).ToolTipText, QStringLiteral("Update Spell For Import"));
    EXPECT_EQ(toolbar->Button(2).Key, QStringLiteral("Import"));
    EXPECT_EQ(toolbar->Button(2).Tag, QStringLiteral("Import"));
    EXPECT_EQ(toolbar->Button(2).ToolTipText, QStringLiteral("Import Checked Spells"));
    for (int b = 1; b <= 2; ++b) {
        QToolButton* button = toolbar->ButtonWidget(b);
        // Each button is 23 by 22 pixels, shows no text and has a non-empty 16 by 16 image.
        EXPECT_EQ(button->size(), QSize(23, 22));
        EXPECT_EQ(button->text(), QString()) << "image only";
        EXPECT_FALSE(button->icon().pixmap(16, 16).isNull()) << "button " << b << " has its image";
    }

    auto* bar = Control<StatusBar>("SB");
    // Panels are numbered from 1. Both are bold at 8.25 points; panel 1 is exactly 1200 twips wide
    // and panel 2 at least 1440.
    ASSERT_EQ(bar->PanelCount(), 2);
    for (int p = 1; p <= 2; ++p) {
        EXPECT_TRUE(bar->Panel(p)->font().bold());
        EXPECT_DOUBLE_EQ(bar->Panel(p)->font().pointSizeF(), 8.25);
    }
    EXPECT_EQ(bar->Panel(1)->width(), TwipsToPixels(1200));
    EXPECT_GE(bar->Panel(2)->width(), TwipsToPixels(1440));
}

// The expected tab order, starting at the details boxes and ending with the nine spell-level
// boxes.
TEST_F(LayoutTest, TabOrderRunsThroughTheDetailsTheListTheSchoolsAndTheSpellbook) {
    const std::vector<const char*> order = {
        "txt_Duration", "cbo_Components", "txt_Range", "txt_CT",      "cbo_CT", "txt_AOE",
        "txt_ST",       "txt_Desc",       "LV_Spells", "lst_Schools", "txt_SB", "txt_Level",
        "txt_Class",    "txt_Race",       "txt_1",     "txt_2",       "txt_3",  "txt_4",
        "txt_5",        "txt_6",          "txt_7",     "txt_8",       "txt_9"};
    // The first control in the order holds focus as soon as the window starts.
    EXPECT_EQ(QApplication::focusWidget(), Control("txt_Duration")) << "tab position 0 starts";
    for (std::size_t i = 1; i < order.size(); ++i) {
        QWidget* from = Control(order[i - 1]);
        QWidget* next = from->nextInFocusChain();
        // Widgets that never take focus, such as labels, are stepped over in the chain.
        while (next != nullptr && next->focusPolicy() == Qt::NoFocus)
            next = next->nextInFocusChain();
        // Composite controls (the combo's line edit, a view's viewport) may sit in between.
        while (next != nullptr && next != Control(order[i]) && next->focusProxy() == nullptr &&
               Control(order[i])->isAncestorOf(next)) {
            next = next->nextInFocusChain();
        }
        EXPECT_EQ(next, Control(order[i])) << order[i - 1] << " -> " << order[i];
    }
}

// Each named control of the checked kinds must expose a non-empty accessible name.
TEST_F(LayoutTest, EveryControlHasAnAccessibleName) {
    int checked = 0;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        const bool control = widget->inherits("QLineEdit") || widget->inherits("QComboBox") ||
                             widget->inherits("QAbstractItemView") ||
                             widget->inherits("QPlainTextEdit") ||
                             widget->inherits("QToolButton") || widget->inherits("QGroupBox") ||
                             widget->inherits("QStatusBar") || widget->inherits("QToolBar");
        // Unnamed widgets are skipped. Tool buttons are checked only when named with the Toolbar1_
        // prefix.
        if (!control || widget->objectName().isEmpty()) continue;
        if (widget->inherits("QToolButton") && !widget->objectName().startsWith("Toolbar1_"))
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        // A control without an accessible interface stops the test, since its name could not be
        // read at all.
        ASSERT_NE(accessible, nullptr) << widget->objectName().toStdString();
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty())
            << widget->objectName().toStdString() << " has no accessible name";
        ++checked;
    }
    // At least 28 controls must have been checked, so the filters above cannot quietly skip most
    // of the window.
    EXPECT_GE(checked, 28) << "the details, list, schools, toolbar, panel and its 13 boxes";
    // The Import button's accessible name is its tooltip text.
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(Control("Toolbar1_Import"))->text(QAccessible::Name),
        QStringLiteral("Import Checked Spells"));
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The main window keeps its light look under any desktop palette: every label,
// box, list, menu, status panel and message box is drawn, and its text measured
// against its background on the drawn pixels.
#include "DesktopPalette.h"
#include "WindowFixture.h"

#include "ui/toolkit/MessageBox.h"
#include "ui/toolkit/StatusBar.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// WCAG 2 relative luminance of an sRGB colour.
double Luminance(QRgb rgb) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

double Contrast(QRgb a, QRgb b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What an area of a drawing shows: its most common colour is the background;
// the pixel standing out most from it is the core of a glyph (anti-aliased
// edges only ever stand out less).
struct Reading {
    QRgb background = 0;
    double contrast = 1.0;
};

Reading Read(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    }
    Reading reading;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            reading.background = it.key();
        }
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        reading.contrast = std::max(reading.contrast, Contrast(it.key(), reading.background));
    }
    return reading;
}

// A drawing of a widget in its own pixels (the grab is at the device ratio).
QImage Drawn(QWidget& widget) {
    QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1.0);
    return image.size() == widget.size() ? image : image.scaled(widget.size());
}

struct Desktop {
    const char* name;
    QPalette (*palette)();
    // The desktop turns dark while the window is open rather than before.
    bool switchesLater;
};

void PrintTo(const Desktop& d, std::ostream* os) { *os << d.name; }

class LookTest : public WindowFixture, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override {
        m_desktopPalette = QApplication::palette();
        m_desktopStyle = QApplication::style()->name();
        QApplication::setStyle(QStringLiteral("Fusion"));
        if (!GetParam().switchesLater) QApplication::setPalette(GetParam().palette());
        WindowFixture::SetUp();
        // A spellbook file fills every box, the list, the schools and both panels.
        StartWindow();
        Open(Example(QStringLiteral("Maelle.sbok")));
        ClickRow(1);
        if (GetParam().switchesLater) QApplication::setPalette(GetParam().palette());
        QApplication::processEvents();
    }
    void TearDown() override {
        WindowFixture::TearDown();
        QApplication::setPalette(m_desktopPalette);
        QApplication::setStyle(m_desktopStyle);
    }

    // Light, and readable at the WCAG AA level for normal text.
    static void ExpectReadable(const QString& what, const Reading& r) {
        EXPECT_GE(Luminance(r.background), 0.45)
            << what.toStdString() << ": background " << QColor(r.background).name().toStdString()
            << " is not light";
        EXPECT_GE(r.contrast, 4.5) << what.toStdString() << ": text contrast " << r.contrast
                                   << " on " << QColor(r.background).name().toStdString();
    }

    void ExpectReadable(const char* name, const std::function<QRect(QWidget&)>& area) {
        QWidget* control = Control(name);
        ASSERT_NE(control, nullptr);
        ExpectReadable(QString::fromLatin1(name), Read(Drawn(*control), area(*control)));
    }

private:
    QPalette m_desktopPalette;
    QString m_desktopStyle;
};

// The text of a box, inside its frame.
QRect InsideFrame(QWidget& w) { return w.rect().adjusted(3, 3, -3, -3); }
QRect Contents(QWidget& w) { return static_cast<QFrame&>(w).contentsRect(); }
QRect ComboText(QWidget& w) {
    auto& combo = static_cast<QComboBox&>(w);
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    return combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                         &combo);
}

TEST_P(LookTest, LabelsBoxesListsAndPanelsAreDarkOnLight) {
    struct Area {
        std::vector<const char*> names;
        QRect (*area)(QWidget&);
    };
    const std::vector<Area> areas = {
        {{"Label2", "Label3", "Label4", "Label5", "Label6", "Label7", "Label8", "lbl_SB",
          "lbl_Level", "lbl_Race", "lbl_Class", "lbl_1", "lbl_5", "lbl_9"},
         Contents},
        {{"txt_Duration", "txt_Range", "txt_CT", "txt_AOE", "txt_ST", "txt_SB", "txt_Level",
          "txt_Race", "txt_Class", "txt_1"},
         InsideFrame},
        {{"cbo_Components", "cbo_CT"}, ComboText},
        {{"txt_Desc", "lst_Schools", "LV_Spells", "Panel1", "Panel2"}, Contents},
    };
    for (const Area& a : areas) {
        for (const char* name : a.names) {
            SCOPED_TRACE(name);
            ExpectReadable(name, a.area);
        }
    }
    QHeaderView* header = List().horizontalHeader();
    ExpectReadable(QStringLiteral("LV_Spells header"), Read(Drawn(*header), header->rect()));
}

TEST_P(LookTest, MenusAndTheirItemsAreDarkOnLight) {
    QMenuBar* bar = window->menuBar();
    const QImage barImage = Drawn(*bar);
    for (QAction* title : bar->actions()) {
        if (!title->isVisible()) continue;
        ExpectReadable(QStringLiteral("menu bar ") + title->text(),
                       Read(barImage, bar->actionGeometry(title)));
    }
    for (const char* name : {"Menu_File", "Menu_Spellbook", "Menu_Help", "Menu_PopUp"}) {
        auto* menu = Control<QMenu>(name);
        ASSERT_NE(menu, nullptr);
        menu->adjustSize();
        const QImage image = Drawn(*menu);
        for (QAction* item : menu->actions()) {
            if (item->isSeparator()) continue;
            ExpectReadable(QString::fromLatin1(name) + u' ' + item->text(),
                           Read(image, menu->actionGeometry(item)));
        }
    }
    // A menu made only when asked for: a text box's own edit menu.
    auto* box = Control<QLineEdit>("txt_Range");
    std::unique_ptr<QMenu> edit(box->createStandardContextMenu());
    edit->ensurePolished();
    edit->adjustSize();
    const QImage image = Drawn(*edit);
    const QAction* selectAll = edit->actions().constLast();
    ExpectReadable(QStringLiteral("edit menu ") + selectAll->text(),
                   Read(image, edit->actionGeometry(const_cast<QAction*>(selectAll))));
}

TEST_P(LookTest, DropDownListsAndMessageBoxesLookLikeTheWindow) {
    auto* units = Control<QComboBox>("cbo_CT");
    units->showPopup();
    QApplication::processEvents();
    QWidget* list = units->view()->viewport();
    ExpectReadable(QStringLiteral("cbo_CT list"), Read(Drawn(*list), list->rect()));
    units->hidePopup();

    const std::unique_ptr<QMessageBox> box =
        MessageBox::Create(window.get(), QStringLiteral("You must select at least one School"));
    box->adjustSize();
    const QImage image = Drawn(*box);  // lays the box out
    auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(text, nullptr);
    ExpectReadable(QStringLiteral("message box"),
                   Read(image, QRect(text->mapTo(box.get(), QPoint(0, 0)), text->size())));
}

INSTANTIATE_TEST_SUITE_P(Desktops, LookTest,
                         ::testing::Values(Desktop{"Light", DesktopPalette::Light, false},
                                           Desktop{"Dark", DesktopPalette::Dark, false},
                                           Desktop{"TurnsDark", DesktopPalette::Dark, true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace

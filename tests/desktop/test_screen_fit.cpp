// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on a real display server at the scale the run asks for
// (on_screen.py starts the server and sets QT_SCALE_FACTOR): its frame fits the
// screen's free area, every control can be scrolled into view whole, and the
// toolbar and the status bar stay in view whatever is scrolled. Where the
// screen holds the stored size, the window has it exactly; made larger, the
// spell list and the description take the room.
#include "WindowFixture.h"

#include "ui/toolkit/ImageToolbar.h"
#include "ui/toolkit/StatusBar.h"
#include "ui/toolkit/Twips.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace {

#ifdef TW_LEAK_CANARY
// The sanitizer set-up's self-test: a block the program's own code loses while
// the window is up, from an event the window system's loop delivers. The run's
// leak check must still report it, whatever it is told to leave to the desktop's
// libraries.
void* volatile s_canary = nullptr;

void LoseABlock() {
    s_canary = ::operator new(TW_LEAK_CANARY);
    s_canary = nullptr;
}
#endif

struct Shown {
    const char* name;
    const char* file;  // in examples/, or none
    int heightTwips;
};

void PrintTo(const Shown& s, std::ostream* os) { *os << s.name; }

class ScreenFitTest : public WindowFixture, public ::testing::WithParamInterface<Shown> {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        StartWindow();
        if (GetParam().file != nullptr) Open(Example(QString::fromLatin1(GetParam().file)));
#ifdef TW_LEAK_CANARY
        QTimer::singleShot(0, window.get(), &LoseABlock);
#endif
        // The window system answers a resize in its own time.
        QTest::qWait(200);
    }

    QScrollArea& Scroller() const {
        auto* scroller = window->findChild<QScrollArea*>(QStringLiteral("ClientScroller"));
        EXPECT_NE(scroller, nullptr);
        return *scroller;
    }

    // Which part of the client area is in view, in the client's own pixels.
    QRect InView() const {
        QScrollArea& scroller = Scroller();
        const QWidget* viewport = scroller.viewport();
        const QRect view(viewport->mapTo(window.get(), QPoint(0, 0)), viewport->size());
        const QRect onWindow = view.intersected(window->rect());
        return QRect(scroller.widget()->mapFrom(window.get(), onWindow.topLeft()), onWindow.size());
    }
};

TEST_P(ScreenFitTest, FrameFitsTheScreenAndEveryControlScrollsIntoView) {
    EXPECT_EQ(window->Height(), GetParam().heightTwips) << "the stored height is kept";
    const QScreen* screen = window->screen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    SCOPED_TRACE(QStringLiteral("%1 at scale %2: frame %3x%4 at %5,%6 on %7x%8")
                     .arg(QGuiApplication::platformName(), qEnvironmentVariable("QT_SCALE_FACTOR"))
                     .arg(frame.width())
                     .arg(frame.height())
                     .arg(frame.x())
                     .arg(frame.y())
                     .arg(available.width())
                     .arg(available.height())
                     .toStdString());
    EXPECT_LE(frame.width(), available.width());
    EXPECT_LE(frame.height(), available.height());
    // A Wayland client is not told where its window stands.
    if (QGuiApplication::platformName() != QStringLiteral("wayland")) {
        EXPECT_TRUE(available.contains(frame)) << "the frame lies off the screen";
    }

    const int menus = window->menuBar()->height();
    const QSize stored(TwipsToPixels(7800), TwipsToPixels(GetParam().heightTwips - 660));
    const bool roomy =
        stored.height() + menus + frame.height() - window->height() <= available.height();
    if (roomy) {
        EXPECT_EQ(window->size(), QSize(stored.width(), stored.height() + menus))
            << "the stored size, with nothing to scroll";
        EXPECT_FALSE(Scroller().verticalScrollBar()->isVisible());
        EXPECT_FALSE(Scroller().horizontalScrollBar()->isVisible());
    } else {
        EXPECT_TRUE(Scroller().verticalScrollBar()->isVisible()) << "the rest scrolls";
    }

    auto* toolbar = Control<ImageToolbar>("Toolbar1");
    auto* bar = Control<StatusBar>("SB");
    // Held at the edges, outside what scrolls.
    const std::vector<QWidget*> pinned = {toolbar->ButtonWidget(1), toolbar->ButtonWidget(2),
                                          bar->Panel(1), bar->Panel(2)};
    std::vector<QWidget*> controls = {Control("LV_Spells"), Control("txt_Duration"),
                                      Control("cbo_Components"), Control("txt_Desc"),
                                      Control("lst_Schools")};
    if (Control("fra_Spellbook")->isVisible()) {
        for (const char* name : {"fra_Spellbook", "txt_SB", "txt_Class", "txt_9"}) {
            controls.push_back(Control(name));
        }
    }
    QWidget* client = Scroller().widget();
    for (QWidget* control : controls) {
        Scroller().ensureWidgetVisible(control, 0, 0);
        QApplication::processEvents();
        const QRect place(control->mapTo(client, QPoint(0, 0)), control->size());
        EXPECT_TRUE(client->rect().contains(place)) << control->objectName().toStdString();
        EXPECT_TRUE(InView().contains(place))
            << control->objectName().toStdString() << " cannot be brought wholly into view";
        for (QWidget* edge : pinned) {
            EXPECT_FALSE(Scroller().isAncestorOf(edge)) << edge->objectName().toStdString();
            const QRect onWindow(edge->mapTo(window.get(), QPoint(0, 0)), edge->size());
            EXPECT_TRUE(window->rect().contains(onWindow))
                << edge->objectName().toStdString() << " is out of view with "
                << control->objectName().toStdString() << " in view";
        }
    }
}

// Made as large as the screen's free area allows, the window gives the extra
// width and height to the spell list and the description, and keeps the
// toolbar and the status bar at its edges.
TEST_P(ScreenFitTest, ALargerWindowGivesItsRoomToTheListAndTheDescription) {
    const QScreen* screen = window->screen();
    ASSERT_NE(screen, nullptr);
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const QSize largest = screen->availableGeometry().size().shrunkBy(frame);
    window->resize(largest);
    QTRY_COMPARE(window->size(), largest);
    QApplication::processEvents();
    EXPECT_EQ(window->Height(), GetParam().heightTwips) << "the stored height is kept";

    const QWidget* client = Scroller().widget();
    const QSize stored(TwipsToPixels(7800), TwipsToPixels(GetParam().heightTwips - 660) -
                                                TwipsToPixels(360) - TwipsToPixels(375));
    const int dx = std::max(0, client->width() - stored.width());
    const int dy = std::max(0, client->height() - stored.height());
    EXPECT_GT(dx, 0) << "every screen here is wider than the stored layout";
    struct Size {
        const char* name;
        QSize expected;
    };
    const std::vector<Size> sizes = {
        {"LV_Spells", {TwipsToPixels(7575) + dx, TwipsToPixels(1575) + dy / 2}},
        {"txt_Desc", {TwipsToPixels(5535) + dx, TwipsToPixels(2115) + dy - dy / 2}},
    };
    for (const Size& s : sizes) EXPECT_EQ(Control(s.name)->size(), s.expected) << s.name;
    auto* bar = Control<StatusBar>("SB");
    EXPECT_EQ(bar->mapTo(window.get(), QPoint(0, bar->height())).y(), window->height())
        << "the status bar holds the bottom edge";
    EXPECT_EQ(bar->width(), window->width());
}

INSTANTIATE_TEST_SUITE_P(Files, ScreenFitTest,
                         ::testing::Values(Shown{"Created", nullptr, 8460},
                                           Shown{"SpellFile", "Arcane.spel", 6720},
                                           Shown{"Spellbook", "Maelle.sbok", 8460}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace

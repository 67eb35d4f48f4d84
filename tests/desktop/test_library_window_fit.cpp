// SPDX-License-Identifier: GPL-3.0-or-later
// The library window on a real display server at the scale the run asks for
// (on_screen.py starts the server and sets QT_SCALE_FACTOR): it opens within
// the screen's free area, frame and all, even where a larger size was kept,
// and its filters, table, details and count all lie within it.
#include "WindowFixture.h"

#include "ui/library/LibraryWindow.h"
#include "ui/library/LibraryWindowState.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Kept {
    const char* name;
    QSize size;  // the size a state file holds; none for no file
};

void PrintTo(const Kept& k, std::ostream* os) { *os << k.name; }

class LibraryWindowFitTest : public WindowFixture, public ::testing::WithParamInterface<Kept> {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_TRUE(m_state.isValid());
        qputenv("XDG_STATE_HOME", m_state.path().toUtf8());
        StartWindow(Example(QStringLiteral("Arcane.spel")));
        ClickToolbar(QStringLiteral("Import"));
        if (GetParam().size.isValid()) {
            // As a larger screen, or a smaller scale, left it.
            LibraryWindow kept(library->Settings());
            kept.resize(GetParam().size);
            LibraryWindowState::Save(kept, *kept.findChild<QSplitter*>(),
                                     *kept.Table().horizontalHeader());
        }
        Choose("Menu_File_Browse_Library");
        browser = window->findChild<LibraryWindow*>();
        ASSERT_NE(browser, nullptr);
        for (int i = 0; i < 2000 && browser->IsBusy(); ++i) QTest::qWait(5);
        // The window system answers a resize in its own time.
        QTest::qWait(200);
    }

    LibraryWindow* browser = nullptr;
    QTemporaryDir m_state;
};

TEST_P(LibraryWindowFitTest, OpensWithinTheScreenWithEveryPartInView) {
    const QScreen* screen = browser->screen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    const QRect frame = browser->frameGeometry();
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
    if (QGuiApplication::platformName() != QStringLiteral("wayland")) {
        EXPECT_TRUE(available.contains(frame)) << "the frame lies off the screen";
    }
    for (const char* name : {"Filter", "Level", "School", "Caster", "Spells", "SpellDetails",
                             "Spellbooks", "SpellCount"}) {
        const auto* part = browser->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(part, nullptr) << name;
        EXPECT_TRUE(part->isVisible()) << name;
        const QRect place(part->mapTo(browser, QPoint(0, 0)), part->size());
        EXPECT_TRUE(browser->rect().contains(place)) << name << " lies outside the window";
        EXPECT_GE(part->width(), part->minimumSizeHint().width()) << name << " is cut";
    }
}

INSTANTIATE_TEST_SUITE_P(States, LibraryWindowFitTest,
                         ::testing::Values(Kept{"Default", QSize()},
                                           Kept{"KeptLarger", QSize(2400, 1400)}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace

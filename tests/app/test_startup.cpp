// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: what the command line makes of the main window.
#include "TestLibrary.h"
#include "UiTestEnvironment.h"
#include "app/Declarations.h"
#include "app/Main.h"
#include "app/MainWindowOwner.h"
#include "model/MousePointer.h"
#include "model/TrimBlanks.h"
#include "ui/about/Frm_About.h"
#include "ui/main/Frm_Main.h"
#include "ui/toolkit/PointerScope.h"
#include "ui/toolkit/ReportListView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>

#include <memory>

using namespace Declarations;

namespace {

struct StartCase {
    const char* name;
    // The program's arguments after its name; "@" stands for the examples'
    // folder, "%" for a folder with blanks in its name holding a copy of them.
    QStringList arguments;
    bool splitAtBlanks;   // each argument reaches the program as its words, as a shell splits it
    QString commandFile;  // as stored, with the same stand-ins
    int fileType;
    int rows;
    friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }
};

class StartUpTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_library = std::make_unique<TestLibrary>(
            TestLibrary::Options{.password = TestLibrary::Password::SettingsDefault});
        m_blanks = m_library->Folder() + QStringLiteral("/My Spell Books");
        ASSERT_TRUE(QDir().mkpath(m_blanks));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TW_EXAMPLES "/Arcane.spel"),
                                m_blanks + QStringLiteral("/Arcane Lore.spel")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TW_EXAMPLES "/Arcane.spel"),
                                m_blanks + QStringLiteral("/ARCANE.SPEL")));
    }
    void TearDown() override {
        MainWindowOwner::Release();
        Shown_File = LoadedFile();
        Command_File.clear();
        m_library.reset();
        UiTest::TearDown();
    }

    QString Expand(QString text) const {
        text.replace(u'@', QStringLiteral(TW_EXAMPLES));
        text.replace(u'%', m_blanks);
        return text;
    }

    std::unique_ptr<TestLibrary> m_library;
    QString m_blanks;
};

class StartUp : public StartUpTest, public ::testing::WithParamInterface<StartCase> {};
class WindowOfMain : public StartUpTest {};

TEST_P(StartUp, ShowsTheWindowAndOpensOnlyAFileTheCommandLineNames) {
    const StartCase& c = GetParam();
    QStringList arguments{QStringLiteral("tw-viewer")};
    for (const QString& a : c.arguments) {
        if (c.splitAtBlanks) {
            arguments << Expand(a).split(u' ');
        } else {
            arguments << Expand(a);
        }
    }

    Main(Command(arguments));

    Frm_Main* window = MainWindowOwner::Existing();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->IsLoaded());
    EXPECT_EQ(Command_File, Expand(c.commandFile));
    EXPECT_EQ(window->ShownFileType(), c.fileType);
    EXPECT_EQ(window->LV_Spells().Count(), c.rows);
    EXPECT_EQ(window->windowTitle(), c.fileType == 0 ? QStringLiteral(" Tomewright Viewer")
                                                     : QStringLiteral("Tomewright Viewer (") +
                                                           Command_File + QStringLiteral(")"));
    // Main puts the pointer back, also after a spellbook.
    EXPECT_EQ(MousePointer::Screen(), MousePointer::Default);
    // A path that names no kind of file is told which kinds the viewer opens.
    const QStringList messages = TakeMessages();
    if (c.fileType == 0 && !TrimBlanks(Command_File).isEmpty()) {
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().contains(QStringLiteral("TW Viewer opens spell files")))
            << messages.first().toStdString();
    } else {
        EXPECT_EQ(messages, QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, StartUp,
    ::testing::Values(
        StartCase{"NoArgument", {}, false, "", 0, 0},
        StartCase{"OnlyBlanks", {"  ", " "}, false, "", 0, 0},
        StartCase{"Embedding", {"-Embedding"}, false, "", 0, 0},
        StartCase{"EmbeddingWithBlanks", {" ", "-Embedding", " "}, false, "", 0, 0},
        // Not the automation word: taken as a path, which names no kind of file.
        StartCase{"EmbeddingWithASlash", {"/Embedding"}, false, "/Embedding", 0, 0},
        StartCase{"EmbeddingInOtherCase", {"-embedding"}, false, "-embedding", 0, 0},
        // The quotes stay, so the path ends in a quote and names no kind of file.
        StartCase{"PathInQuotes", {"\"@/Arcane.spel\""}, false, "\"@/Arcane.spel\"", 0, 0},
        StartCase{"SpellFile", {"@/Arcane.spel"}, false, "@/Arcane.spel", 1, 5},
        StartCase{"SpellbookFile", {"@/Maelle.sbok"}, false, "@/Maelle.sbok", 2, 3},
        // "--" ends the options; it is not part of the file's name.
        StartCase{"AfterTheEndOfOptions", {"--", "@/Arcane.spel"}, false, "@/Arcane.spel", 1, 5},
        StartCase{"UpperCaseExtension", {"%/ARCANE.SPEL"}, false, "%/ARCANE.SPEL", 1, 5},
        // A path with blanks given unquoted arrives whole.
        StartCase{"PathWithBlanks", {"%/Arcane Lore.spel"}, true, "%/Arcane Lore.spel", 1, 5}),
    [](const ::testing::TestParamInfo<StartCase>& p) { return std::string(p.param.name); });

// The window Main shows opens the About box from its menu: one box, not modal,
// with the hourglass on the window only while the box opens.
TEST_F(WindowOfMain, AboutItemOpensTheOneAboutBox) {
    Main(QString());
    Frm_Main* window = MainWindowOwner::Existing();
    ASSERT_NE(window, nullptr);
    auto* item = window->findChild<QAction*>(QStringLiteral("Menu_Help_About"));
    ASSERT_NE(item, nullptr);
    MousePointer::Shape whileOpening = MousePointer::Default;
    bool openedBefore = false;
    // Connected after the box's own connection, so it sees the box already open.
    QObject::connect(window, &Frm_Main::aboutRequested, window, [&] {
        whileOpening = PointerScope::Window(*window);
        openedBefore = Frm_About::Instance() != nullptr;
    });

    item->trigger();
    item->trigger();

    ASSERT_NE(Frm_About::Instance(), nullptr);
    EXPECT_TRUE(Frm_About::Instance()->isVisible());
    EXPECT_TRUE(openedBefore);
    EXPECT_EQ(whileOpening, MousePointer::Hourglass);
    EXPECT_EQ(PointerScope::Window(*window), MousePointer::Default);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    int boxes = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<Frm_About*>(w) != nullptr) ++boxes;
    }
    EXPECT_EQ(boxes, 1);
    Frm_About::Instance()->close();
}

}  // namespace

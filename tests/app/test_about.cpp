// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: its texts, one instance, the keys that close it, and the
// System Info button against a registry and programs of the test's own.
#include "FakeProgramStarter.h"
#include "FakeRegistry.h"
#include "UiTestEnvironment.h"
#include "model/TW_Error.h"
#include "ui/about/DesktopProgramStarter.h"
#include "ui/about/DesktopRegistry.h"
#include "ui/about/Frm_About.h"
#include "ui/about/SystemInfo.h"
#include "ui/about/SystemInfoTools.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <optional>

namespace {

// Holds a PATH value that names the program itself.
const QByteArray SysInfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const QByteArray LocationKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
// The one message the button shows when no program was started.
const QString Unavailable = QStringLiteral("System Information Is Unavailable At This Time");

// REG_SZ data as stored, with its terminating zero byte: Sz("") is one byte long, unlike an empty
// QByteArray.
QByteArray Sz(const char* text) { return QByteArray(text) + '\0'; }

// Closes whatever About box a test left, and forgets it.
void Discard() {
    if (Frm_About* about = Frm_About::Instance()) about->close();
    // Closing does not delete the box at once; flushing deferred deletes destroys it now, so no
    // hidden window survives into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int VisibleAboutBoxes() {
    int count = 0;
    // Counts only shown boxes, because a closed box waiting for deletion is still a top-level
    // widget.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<Frm_About*>(w) != nullptr && w->isVisible()) ++count;
    }
    return count;
}

class AboutBox : public UiTest {
protected:
    void TearDown() override {
        // Detaches the test's SystemInfo before it is destroyed with the test, so the next box
        // cannot reach it.
        Frm_About::UseSystemInfo(nullptr);
        Discard();
        UiTest::TearDown();
    }

    template <typename T>
    static T* Control(Frm_About& about, const char* name) {
        T* control = about.findChild<T*>(QString::fromLatin1(name));
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value; callers assert on the result themselves.
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
};

// --- Texts -------------------------------------------------------------------

struct TextCase {
    const char* control;
    const char* text;
    // Gives gtest a readable name for the parameter when a case fails.
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.control; }
};

class AboutTexts : public AboutBox, public ::testing::WithParamInterface<TextCase> {};

TEST_P(AboutTexts, AreSetWhenTheBoxLoads) {
    Frm_About& about = Frm_About::Open();
    const QString expected = QString::fromUtf8(GetParam().text);
    // A label of that name is checked first; any other name is taken as a button, and a missing
    // button fails the test.
    if (QLabel* label = about.findChild<QLabel*>(QString::fromLatin1(GetParam().control))) {
        EXPECT_EQ(label->text(), expected);
    } else {
        QPushButton* button = Control<QPushButton>(about, GetParam().control);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), expected);
    }
}

// The control names become the case names, and they are valid identifiers as gtest needs.
INSTANTIATE_TEST_SUITE_P(
    Controls, AboutTexts,
    ::testing::Values(
        TextCase{"lblTitle", "TW Viewer"}, TextCase{"lblVersion", "Version 1.2"},
        TextCase{"lblDescription",
                 "Tomewright Viewer is used to view and Import Tomewright Spell (.spel) and "
                 "Spellbook (.sbok) Files."},
        TextCase{"lblDisclaimer",
                 "Warning: This is not an official TSR/ WoTC product, so use at own risk."},
        TextCase{"cmdOK", "OK"}, TextCase{"cmdSysInfo", "&System Info..."}),
    [](const ::testing::TestParamInfo<TextCase>& p) { return std::string(p.param.control); });

TEST_F(AboutBox, IsAFixedModelessWindowCaptionedWithTheTitleAndShowingTheIcon) {
    Frm_About& about = Frm_About::Open();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About TW Viewer"));
    EXPECT_FALSE(about.isModal());
    // No modal widget is active, so the box blocks nothing else in the application.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Equal minimum and maximum sizes keep the box from being resized.
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    EXPECT_EQ(about.parentWidget(), nullptr);
    QLabel* picIcon = Control<QLabel>(about, "picIcon");
    ASSERT_NE(picIcon, nullptr);
    EXPECT_FALSE(picIcon->pixmap().isNull());
    QPushButton* cmdOK = Control<QPushButton>(about, "cmdOK");
    ASSERT_NE(cmdOK, nullptr);
    // OK is the default button, so Return in the box presses it.
    EXPECT_TRUE(cmdOK->isDefault());
}

// At the desktop's 10 or 11 points every caption still fits its control.
TEST_F(AboutBox, CaptionsFitAtTheDesktopsLargerType) {
    // Saved so the application font can be put back after both sizes are tried.
    const QFont before = QApplication::font();
    for (const qreal points : {10.0, 11.0}) {
        SCOPED_TRACE(points);
        QFont desktop = before;
        desktop.setPointSizeF(points);
        QApplication::setFont(desktop);
        Frm_About& about = Frm_About::Open();
        for (QPushButton* button : about.findChildren<QPushButton*>()) {
            // The ampersand marks the mnemonic and is not drawn, so it is left out of the width; 8
            // pixels are left spare on top of the text.
            const QString caption = button->text().remove(u'&');
            EXPECT_LE(button->fontMetrics().horizontalAdvance(caption) + 8, button->width())
                << button->objectName().toStdString();
        }
        for (const char* name : {"lblTitle", "lblVersion"}) {
            QLabel* label = Control<QLabel>(about, name);
            ASSERT_NE(label, nullptr);
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                << name;
        }
        for (const char* name : {"lblDescription", "lblDisclaimer"}) {
            QLabel* label = Control<QLabel>(about, name);
            ASSERT_NE(label, nullptr);
            // Wrapping labels are checked by height: heightForWidth gives the height their text
            // needs at the label's present width.
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name;
        }
        // Open reuses a box that is still there, so the old one must go before the next size, or
        // the new font would never be laid out.
        Discard();
    }
    QApplication::setFont(before);
}

// --- One instance --------------------------------------------------------------

TEST_F(AboutBox, OpeningTwiceWithoutClosingLeavesOneWindow) {
    Frm_About& first = Frm_About::Open();
    Frm_About& second = Frm_About::Open();
    // Open hands back the box that is already open rather than building another.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(VisibleAboutBoxes(), 1);
}

// --- Closing -------------------------------------------------------------------

struct CloseCase {
    const char* name;
    // A case with a key sends it to the box; without one, OK is clicked.
    std::optional<Qt::Key> key;  // none: a click on OK
    friend void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }
};

class AboutClosing : public AboutBox, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(AboutClosing, DiscardsTheBoxAndTheNextOpeningLoadsANewOne) {
    // A QPointer lets the test see the old box being deleted later without holding a dangling
    // pointer.
    QPointer<Frm_About> about = &Frm_About::Open();
    QPushButton* cmdOK = Control<QPushButton>(*about, "cmdOK");
    ASSERT_NE(cmdOK, nullptr);
    if (GetParam().key) {
        QTest::keyClick(about.data(), *GetParam().key);
    } else {
        QTest::mouseClick(cmdOK, Qt::LeftButton);
    }
    // Closing hides the box and clears Instance() at once, though the widget itself is deleted
    // only when deferred deletes run.
    EXPECT_FALSE(about->isVisible());
    EXPECT_EQ(Frm_About::Instance(), nullptr);

    // Opened again before the old box is deleted: a new box, loaded afresh.
    Frm_About& next = Frm_About::Open();
    EXPECT_NE(&next, about.data());
    EXPECT_TRUE(next.isVisible());
    EXPECT_EQ(Control<QLabel>(next, "lblVersion")->text(), QStringLiteral("Version 1.2"));
    // Now the old box is deleted; the new one must stay shown and remain the instance.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(about.isNull());
    EXPECT_EQ(Frm_About::Instance(), &next);
    EXPECT_EQ(VisibleAboutBoxes(), 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, AboutClosing,
                         ::testing::Values(CloseCase{"Escape", Qt::Key_Escape},
                                           CloseCase{"Enter", Qt::Key_Return},
                                           CloseCase{"KeypadEnter", Qt::Key_Enter},
                                           CloseCase{"ClickOnOK", std::nullopt}),
                         [](const ::testing::TestParamInfo<CloseCase>& p) {
                             return std::string(p.param.name);
                         });

// --- System Info through the button ---------------------------------------------

struct SysInfoCase {
    const char* name;
    // Registry contents as key, value name and value.
    QList<std::tuple<QByteArray, QByteArray, FakeRegistry::Value>> values;
    QStringList files;      // paths that exist
    QStringList startable;  // programs that start
    QString started;        // the program started; empty: the failure message instead
    // Whether the fallback key was opened at all.
    bool secondKeyRead;
    friend void PrintTo(const SysInfoCase& c, std::ostream* os) { *os << c.name; }
};

class SystemInfoButton : public AboutBox, public ::testing::WithParamInterface<SysInfoCase> {};

TEST_P(SystemInfoButton, StartsTheProgramOrSaysItIsUnavailable) {
    const SysInfoCase& c = GetParam();
    FakeRegistry registry;
    for (const auto& [key, name, value] : c.values) registry.Set(key, name, value);
    FakeProgramStarter starter;
    for (const QString& f : c.files) starter.files.insert(f);
    for (const QString& s : c.startable) starter.startable.insert(s);
    // SystemInfo is built over the fakes and handed to the box, so the click reads this registry
    // and starts nothing real.
    SystemInfo systemInfo(registry, starter);
    Frm_About::UseSystemInfo(&systemInfo);

    Frm_About& about = Frm_About::Open();
    QTest::mouseClick(Control<QPushButton>(about, "cmdSysInfo"), Qt::LeftButton);

    // The messages the click produced, as the test environment collected them.
    const QStringList messages = TakeMessages();
    if (c.started.isEmpty()) {
        EXPECT_EQ(messages, QStringList{Unavailable});
        // Any start that was tried must have been one bound to fail, so no program started.
        for (const QString& s : starter.started) EXPECT_FALSE(starter.startable.contains(s));
    } else {
        EXPECT_EQ(messages, QStringList());
        EXPECT_EQ(starter.started, QStringList{c.started});
    }
    // Across the cases the fallback key is opened only when the first key is missing; an empty,
    // zero-size or failing PATH value gives the message without it.
    EXPECT_EQ(registry.opened.contains(LocationKey), c.secondKeyRead);
    // The box stays open either way.
    EXPECT_TRUE(about.isVisible());
    // Every key opened is closed again.
    for (Registry::Key handle : registry.handedOut) EXPECT_TRUE(registry.closed.contains(handle));
}

// PathValuePresent: files is empty yet the PATH value is started, so that path needs no existence
// check, and the fallback key is ignored.
INSTANTIATE_TEST_SUITE_P(
    FakeRegistry, SystemInfoButton,
    ::testing::Values(
        SysInfoCase{"PathValuePresent",
                    {{SysInfoKey, "PATH", {Registry::REG_SZ, Sz("C:\\Tools\\msinfo.exe")}},
                     {LocationKey, "MSINFO", {Registry::REG_SZ, Sz("C:\\Other")}}},
                    {},
                    {"C:\\Tools\\msinfo.exe"},
                    "C:\\Tools\\msinfo.exe",
                    false},
        SysInfoCase{"OnlySecondKeyWithoutTheProgram",
                    {{LocationKey, "MSINFO", {Registry::REG_SZ, Sz("C:\\Tools")}}},
                    {},
                    {"C:\\Tools\\MSINFO32.EXE"},
                    "",
                    true},
        SysInfoCase{"OnlySecondKeyWithTheProgram",
                    {{LocationKey, "MSINFO", {Registry::REG_SZ, Sz("C:\\Tools")}}},
                    {"C:\\Tools\\MSINFO32.EXE"},
                    {"C:\\Tools\\MSINFO32.EXE"},
                    "C:\\Tools\\MSINFO32.EXE",
                    true},
        SysInfoCase{"EmptyPathValue",
                    {{SysInfoKey, "PATH", {Registry::REG_SZ, Sz("")}}},
                    {},
                    {},
                    "",
                    false},
        SysInfoCase{"PathValueOfSizeZero",
                    {{SysInfoKey, "PATH", {Registry::REG_SZ, QByteArray()}}},
                    {},
                    {""},
                    "",
                    false},
        SysInfoCase{"ProgramThatDoesNotStart",
                    {{SysInfoKey, "PATH", {Registry::REG_SZ, Sz("C:\\Tools\\broken.exe")}}},
                    {},
                    {},
                    "",
                    false},
        SysInfoCase{"NoKeys", {}, {}, {}, "", true}),
    [](const ::testing::TestParamInfo<SysInfoCase>& p) { return std::string(p.param.name); });

// --- GetKeyValue -------------------------------------------------------------------

struct KeyValueCase {
    const char* name;
    std::optional<FakeRegistry::Value> value;  // none: the value is missing
    bool keyExists;
    bool read;
    QString keyVal;  // after the call, which starts with "before"
    friend void PrintTo(const KeyValueCase& c, std::ostream* os) { *os << c.name; }
};

class GetKeyValue : public ::testing::TestWithParam<KeyValueCase> {};

TEST_P(GetKeyValue, ReadsOneValueAsText) {
    const KeyValueCase& c = GetParam();
    FakeRegistry registry;
    // An unrelated value makes the key exist without a PATH value.
    if (c.keyExists) registry.Set(SysInfoKey, "Other", {Registry::REG_SZ, Sz("x")});
    if (c.value) registry.Set(SysInfoKey, "PATH", *c.value);
    FakeProgramStarter starter;
    SystemInfo systemInfo(registry, starter);

    // Starts as "before" so the cases show whether a read clears the text or keeps it.
    QString KeyVal = QStringLiteral("before");
    EXPECT_EQ(systemInfo.GetKeyValue(Registry::HKEY_LOCAL_MACHINE, QString::fromLatin1(SysInfoKey),
                                     QStringLiteral("PATH"), KeyVal),
              c.read);
    EXPECT_EQ(KeyVal, c.keyVal);
    // One open per call, with the access mask the code asks for.
    EXPECT_EQ(registry.masks, QList<std::uint32_t>{0x2003F});
    // The handle is closed whatever the open returned.
    ASSERT_EQ(registry.closed.size(), 1);
    // A missing key hands out no handle, so only the count is checked: the call still closes the
    // null handle it got.
    if (c.keyExists) {
        EXPECT_EQ(registry.closed.first(), registry.handedOut.first());
    }
}

// A REG_SZ without its zero byte is still read in full; a REG_DWORD is read unsigned, so four 0xff
// bytes give 4294967295 rather than -1.
INSTANTIATE_TEST_SUITE_P(
    FakeRegistry, GetKeyValue,
    ::testing::Values(
        KeyValueCase{"TextWithItsZeroByte", FakeRegistry::Value{Registry::REG_SZ, Sz("C:\\a b")},
                     true, true, "C:\\a b"},
        KeyValueCase{"TextWithoutAZeroByte", FakeRegistry::Value{Registry::REG_SZ, "abc"}, true,
                     true, "abc"},
        KeyValueCase{"Number",
                     FakeRegistry::Value{Registry::REG_DWORD, QByteArray("\xd2\x04\0\0", 4)}, true,
                     true, "1234"},
        KeyValueCase{"LargestNumber",
                     FakeRegistry::Value{Registry::REG_DWORD, QByteArray("\xff\xff\xff\xff", 4)},
                     true, true, "4294967295"},
        KeyValueCase{"OtherTypeLeavesTheText", FakeRegistry::Value{3, QByteArray("\x01\x02", 2)},
                     true, true, "before"},
        KeyValueCase{"MissingValue", std::nullopt, true, false, ""},
        KeyValueCase{"MissingKey", std::nullopt, false, false, ""}),
    [](const ::testing::TestParamInfo<KeyValueCase>& p) { return std::string(p.param.name); });

TEST(GetKeyValueOfSizeZero, RaisesAndStillClosesTheKey) {
    FakeRegistry registry;
    registry.Set(SysInfoKey, "PATH", {Registry::REG_SZ, QByteArray()});
    FakeProgramStarter starter;
    SystemInfo systemInfo(registry, starter);
    QString KeyVal;
    try {
        systemInfo.GetKeyValue(Registry::HKEY_LOCAL_MACHINE, QString::fromLatin1(SysInfoKey),
                               QStringLiteral("PATH"), KeyVal);
        // Reached only when the call threw nothing.
        ADD_FAILURE() << "a value of size 0 must raise";
    } catch (const TW_Error& e) {
        EXPECT_EQ(e.Number(), 5);
        EXPECT_EQ(e.Source(), QStringLiteral("GetKeyValue"));
    }
    // The handle is closed even though the read raised.
    EXPECT_EQ(registry.closed, registry.handedOut);
}

// --- The desktop's stand-ins ---------------------------------------------------------

// A PATH of the test's own holding executables of the given names. Each, when
// run, writes its arguments one to a line into its path + ".args"; it finds
// nothing through PATH, which holds only its folder.
class ToolPath {
public:
    explicit ToolPath(const QStringList& names) : m_oldPath(qgetenv("PATH")) {
        for (const QString& name : names) {
            QFile tool(m_dir.filePath(name));
            tool.open(QIODevice::WriteOnly);
            // Writes to a .part file and then renames it, so a reader polling for .args never sees
            // a half-written list.
            tool.write(
                "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.part\"\n"
                "/bin/mv \"$0.part\" \"$0.args\"\n");
            tool.close();
            // Owner-executable, so the lookup on PATH can find and run it.
            tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // PATH holds only the temporary folder, so no program installed on the machine can be
        // found; the destructor restores the old PATH.
        qputenv("PATH", m_dir.path().toLocal8Bit());
    }
    ~ToolPath() { qputenv("PATH", m_oldPath); }
    ToolPath(const ToolPath&) = delete;
    ToolPath& operator=(const ToolPath&) = delete;

    QString Path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};

struct DesktopCase {
    const char* name;
    QStringList onPath;
    QString found;  // empty: none
    friend void PrintTo(const DesktopCase& c, std::ostream* os) { *os << c.name; }
};

class DesktopSystemInfo : public ::testing::TestWithParam<DesktopCase> {};

// DesktopRegistry answers the first key by looking for known programs on PATH, so the fake PATH
// decides the result.
TEST_P(DesktopSystemInfo, OffersTheFirstKnownProgramOnPath) {
    const ToolPath tools(GetParam().onPath);
    DesktopRegistry registry;
    FakeProgramStarter starter;
    SystemInfo systemInfo(registry, starter);
    QString KeyVal;
    const bool read =
        systemInfo.GetKeyValue(Registry::HKEY_LOCAL_MACHINE, QString::fromLatin1(SysInfoKey),
                               QStringLiteral("PATH"), KeyVal);
    if (GetParam().found.isEmpty()) {
        EXPECT_FALSE(read);
        EXPECT_EQ(KeyVal, QString());
    } else {
        EXPECT_TRUE(read);
        EXPECT_EQ(KeyVal, tools.Path(GetParam().found));
        // The path handed back must also pass SystemInfoTools::IsFound.
        EXPECT_TRUE(SystemInfoTools::IsFound(KeyVal));
    }
    // The second key does not exist on the desktop.
    EXPECT_FALSE(systemInfo.GetKeyValue(Registry::HKEY_LOCAL_MACHINE,
                                        QString::fromLatin1(LocationKey), QStringLiteral("MSINFO"),
                                        KeyVal));
}

// With cpu-x and kinfocenter both present, kinfocenter wins: the program's own order decides, and
// names it does not know are never found.
INSTANTIATE_TEST_SUITE_P(
    Path, DesktopSystemInfo,
    ::testing::Values(DesktopCase{"None", {"ls-like", "sysinfo.sh"}, ""},
                      DesktopCase{"One", {"hardinfo"}, "hardinfo"},
                      DesktopCase{"FirstOfTheListWins", {"cpu-x", "kinfocenter"}, "kinfocenter"}),
    [](const ::testing::TestParamInfo<DesktopCase>& p) { return std::string(p.param.name); });

// Sets XDG_CURRENT_DESKTOP, or unsets it for nullptr, for the test's life.
class CurrentDesktop {
public:
    explicit CurrentDesktop(const char* value)
        : m_had(qEnvironmentVariableIsSet(Name)), m_before(qgetenv(Name)) {
        if (value != nullptr) {
            qputenv(Name, value);
        } else {
            qunsetenv(Name);
        }
    }
    ~CurrentDesktop() {
        if (m_had) {
            qputenv(Name, m_before);
        } else {
            qunsetenv(Name);
        }
    }
    CurrentDesktop(const CurrentDesktop&) = delete;
    CurrentDesktop& operator=(const CurrentDesktop&) = delete;

private:
    static constexpr const char* Name = "XDG_CURRENT_DESKTOP";
    bool m_had;
    QByteArray m_before;
};

// The lines a started stand-in wrote, once it has; nothing if it never ran.
std::optional<QStringList> ArgumentsWritten(const QString& tool) {
    QFile written(tool + QStringLiteral(".args"));
    QElapsedTimer clock;
    clock.start();
    while (!written.exists() && clock.elapsed() < 20000) QThread::msleep(20);
    if (!written.open(QIODevice::ReadOnly)) return std::nullopt;
    // SkipEmptyParts drops the empty piece after the final newline, so a program started without
    // arguments gives an empty list.
    return QString::fromUtf8(written.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Every known tool; in the cases, a desktop with no tool of its own gets the first of these that
// is on PATH.
const QStringList EveryTool = {
    "kinfocenter", "hardinfo2",   "hardinfo",          "cpu-x",
    "lshw-gtk",    "xfce4-about", "cinnamon-settings", "gnome-control-center"};

struct RunningDesktopCase {
    const char* name;
    const char* currentDesktop;  // nullptr: not set
    QStringList onPath;
    QString started;
    QStringList arguments;
    friend void PrintTo(const RunningDesktopCase& c, std::ostream* os) { *os << c.name; }
};

class RunningDesktop : public AboutBox, public ::testing::WithParamInterface<RunningDesktopCase> {};

TEST_P(RunningDesktop, StartsItsOwnSystemInformationProgram) {
    const RunningDesktopCase& c = GetParam();
    const CurrentDesktop desktop(c.currentDesktop);
    const ToolPath tools(c.onPath);
    DesktopRegistry registry;
    DesktopProgramStarter starter;
    SystemInfo systemInfo(registry, starter);
    Frm_About::UseSystemInfo(&systemInfo);

    Frm_About& about = Frm_About::Open();
    QTest::mouseClick(Control<QPushButton>(about, "cmdSysInfo"), Qt::LeftButton);

    // No message means the start succeeded.
    EXPECT_EQ(TakeMessages(), QStringList());
    EXPECT_EQ(ArgumentsWritten(tools.Path(c.started)), c.arguments);
    for (const QString& other : c.onPath) {
        if (other != c.started) {
            EXPECT_FALSE(QFile::exists(tools.Path(other) + QStringLiteral(".args")))
                << other.toStdString();
        }
    }
}

// Desktop names match without regard to case and within a colon-separated list such as
// ubuntu:GNOME; a program chosen as a fallback still gets its own arguments, as
// gnome-control-center does under KDE.
INSTANTIATE_TEST_SUITE_P(
    XdgCurrentDesktop, RunningDesktop,
    ::testing::Values(
        RunningDesktopCase{"Gnome", "GNOME", EveryTool, "gnome-control-center", {"info-overview"}},
        RunningDesktopCase{
            "UbuntusGnome", "ubuntu:GNOME", EveryTool, "gnome-control-center", {"info-overview"}},
        RunningDesktopCase{"Kde", "KDE", EveryTool, "kinfocenter", {}},
        RunningDesktopCase{"Xfce", "XFCE", EveryTool, "xfce4-about", {}},
        RunningDesktopCase{"Cinnamon", "X-Cinnamon", EveryTool, "cinnamon-settings", {"info"}},
        RunningDesktopCase{"NamedInOtherCase", "xfce", EveryTool, "xfce4-about", {}},
        RunningDesktopCase{"Unknown", "LXQt", EveryTool, "kinfocenter", {}},
        RunningDesktopCase{"NotSet", nullptr, EveryTool, "kinfocenter", {}},
        RunningDesktopCase{"GnomeWithoutItsPanel",
                           "GNOME",
                           {"xfce4-about", "hardinfo", "cinnamon-settings"},
                           "hardinfo",
                           {}},
        RunningDesktopCase{"UnknownWithOnlyOtherDesktopsTools",
                           "MATE",
                           {"gnome-control-center", "cinnamon-settings", "xfce4-about"},
                           "xfce4-about",
                           {}},
        RunningDesktopCase{"OtherDesktopsPanelTakesItsArguments",
                           "KDE",
                           {"gnome-control-center"},
                           "gnome-control-center",
                           {"info-overview"}}),
    [](const ::testing::TestParamInfo<RunningDesktopCase>& p) {
        return std::string(p.param.name);
    });

struct RefusedCase {
    const char* name;
    const char* path;  // "@" is the test's PATH folder
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class DesktopStarterRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(DesktopStarterRefuses, AnythingButAKnownProgramOnPath) {
    const ToolPath tools({QStringLiteral("hardinfo"), QStringLiteral("other")});
    QString path = QString::fromUtf8(GetParam().path);
    // Replaces @ with the temporary PATH folder, taken as the folder of a file path inside it.
    path.replace(u'@', QFileInfo(tools.Path(QStringLiteral("x"))).path());
    DesktopProgramStarter starter;
    // Every case must be refused: an empty path, a bare name, a program not on the list, a path
    // with extra text after it, or a program in another folder.
    EXPECT_FALSE(starter.Start(path));
}

INSTANTIATE_TEST_SUITE_P(Paths, DesktopStarterRefuses,
                         ::testing::Values(RefusedCase{"Empty", ""},
                                           RefusedCase{"BareName", "hardinfo"},
                                           RefusedCase{"ProgramNotInTheList", "@/other"},
                                           RefusedCase{"ShellCommand", "@/hardinfo; rm -rf ~"},
                                           RefusedCase{"WrongFolder", "/bin/sh"}),
                         [](const ::testing::TestParamInfo<RefusedCase>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace

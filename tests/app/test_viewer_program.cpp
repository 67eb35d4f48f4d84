// SPDX-License-Identifier: GPL-3.0-or-later
// The tw-viewer program itself: what it prints before any window, what it
// says without a display, and a client's call starting it on a session bus.
#include "PrivateBus.h"
#include "ProcessRun.h"
#include "QStringPrinter.h"
#include "TestLibrary.h"
#include "app/DisplayCheck.h"
#include "app/StartupOptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QDir>
#include <QFileInfo>

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <memory>

namespace {

// Path of the built viewer; every process run here and the service file's Exec line start this
// binary.
const QString Viewer = QStringLiteral(TW_BIN_DIR "/tw-viewer");
// Bus name written into the service file, addressed by every client call and looked up by OwnerPid
// in TearDown.
const QString Service = QStringLiteral("org.tomewright.TW_Viewer");

// The environment of a session without any display.
QProcessEnvironment WithoutDisplay() {
    // Starts from the test's own environment so PATH and the rest stay, then drops each variable a
    // display or platform could come from; XDG_RUNTIME_DIR goes too, since a Wayland socket is
    // looked for under it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"}) {
        env.remove(QString::fromLatin1(name));
    }
    return env;
}

// --- Before any window ---------------------------------------------------------------

struct ProgramCase {
    const char* name;
    QStringList arguments;
    // Expected exit status of the whole run.
    int exitCode;
    const char* out;  // what stdout holds (a part of it)
    bool errLine;     // stderr is one line that says how to run without a display
    friend void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }
};

class Program : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(Program, AnswersWithoutADisplay) {
    const ProgramCase& c = GetParam();
    // Runs the real binary with no display variables, so any case that would reach a window has to
    // stop with the one-line message instead.
    const ProcessRun run = ProcessRun::Run(Viewer, c.arguments, WithoutDisplay());
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // An empty expected text is contained in any output, so the "no display" cases check only the
    // exit status and stderr.
    EXPECT_TRUE(run.out.contains(c.out)) << run.out.toStdString();
    if (c.errLine) {
        // Exactly one newline means one line, ended by its newline.
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith("tw-viewer: no display")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("QT_QPA_PLATFORM=offscreen")) << run.err.toStdString();
    } else {
        // Help and version write only to stdout; stderr must be wholly empty.
        EXPECT_EQ(run.err, QByteArray());
    }
}

// The first four cases exit 0 with no display at all, so help and version are answered before the
// display is checked; the last three exit 1 with or without a file or -Embedding.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, Program,
    ::testing::Values(ProgramCase{"Help", {"--help"}, 0, "Usage: ", false},
                      ProgramCase{"HelpShort", {"-h"}, 0, "[FILE]", false},
                      ProgramCase{"Version", {"--version"}, 0, "tw-viewer 1.2\n", false},
                      ProgramCase{"VersionShort", {"-v"}, 0, "tw-viewer 1.2\n", false},
                      ProgramCase{"NoDisplay", {}, 1, "", true},
                      ProgramCase{"NoDisplayWithAFile", {TW_EXAMPLES "/Arcane.spel"}, 1, "", true},
                      ProgramCase{"NoDisplayForAnAutomationStart", {"-Embedding"}, 1, "", true}),
    [](const ::testing::TestParamInfo<ProgramCase>& p) { return std::string(p.param.name); });

struct RequestCase {
    const char* name;
    QStringList arguments;  // after the program's name
    // What Parse is expected to return for these arguments.
    StartupOptions::Request request;
    friend void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }
};

class Requests : public ::testing::TestWithParam<RequestCase> {};

// Parse gets the whole argument list with the program's name first, as main receives it.
TEST_P(Requests, AreOnlyHelpAndVersion) {
    EXPECT_EQ(
        StartupOptions::Parse(QStringList{QStringLiteral("tw-viewer")} + GetParam().arguments),
        GetParam().request);
}

using R = StartupOptions::Request;
// Per the cases: -Embedding, paths, an argument that only starts like an option, letters run
// together and anything after "--" all give Run; --help-all counts as help, and -h after a file
// still asks for it.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, Requests,
    ::testing::Values(RequestCase{"Nothing", {}, R::Run},
                      RequestCase{"Embedding", {"-Embedding"}, R::Run},
                      RequestCase{"AFile", {"/books/Arcane.spel"}, R::Run},
                      RequestCase{"AFileLikeAnOption", {"/books/x", "--help.spel"}, R::Run},
                      RequestCase{"LettersTogether", {"-hv"}, R::Run},
                      RequestCase{"AfterTheEndOfOptions", {"--", "--help"}, R::Run},
                      RequestCase{"Help", {"--help"}, R::Help},
                      RequestCase{"HelpAll", {"--help-all"}, R::Help},
                      RequestCase{"HelpAfterAFile", {"Arcane.spel", "-h"}, R::Help},
                      RequestCase{"Version", {"-v"}, R::Version}),
    [](const ::testing::TestParamInfo<RequestCase>& p) { return std::string(p.param.name); });

struct DisplayCase {
    const char* name;
    QStringList arguments;    // after the program's name
    QStringList environment;  // NAME=value
    // True when Problem is expected to return a non-empty message.
    bool problem;
    friend void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }
};

class Displays : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(Displays, AreFoundWhereQtWouldLook) {
    // Starts empty, not from the system environment, so only the case's own variables are seen.
    QProcessEnvironment env;
    for (const QString& pair : GetParam().environment) {
        // section(0, 0) is the text before the first '=' and section(1) all after it, so
        // "QT_QPA_PLATFORM=offscreen:size=800x600" keeps its second '=' in the value and
        // "DISPLAY=" inserts an empty value.
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    }
    const QString problem =
        DisplayCheck::Problem(QStringList{QStringLiteral("tw-viewer")} + GetParam().arguments, env);
    // Only whether a message comes back is compared; its text is printed when the expectation
    // fails.
    EXPECT_EQ(!problem.isEmpty(), GetParam().problem) << problem.toStdString();
}

// Per the cases: a remote DISPLAY passes unchecked, a local one without a number or an empty one
// fails; a -platform argument wins over QT_QPA_PLATFORM, and asking for xcb or wayland fails when
// only the other kind of session is there.
INSTANTIATE_TEST_SUITE_P(
    Sessions, Displays,
    ::testing::Values(
        DisplayCase{"Nothing", {}, {}, true},
        // Over the network: left to Qt, which waits for it.
        DisplayCase{"X11OverTheNetwork", {}, {"DISPLAY=elsewhere.invalid:0"}, false},
        DisplayCase{"DisplayWithoutANumber", {}, {"DISPLAY=:x"}, true},
        DisplayCase{"Wayland", {}, {"WAYLAND_DISPLAY=wayland-1"}, false},
        DisplayCase{"Offscreen", {}, {"QT_QPA_PLATFORM=offscreen"}, false},
        DisplayCase{"OffscreenWithOptions", {}, {"QT_QPA_PLATFORM=offscreen:size=800x600"}, false},
        DisplayCase{"PlatformArgument", {"-platform", "offscreen"}, {}, false},
        DisplayCase{
            "PlatformArgumentOverX11", {"-platform", "xcb"}, {"QT_QPA_PLATFORM=offscreen"}, true},
        DisplayCase{"X11AskedForOnWayland", {}, {"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=w"}, true},
        DisplayCase{"WaylandAskedForOnX11", {}, {"QT_QPA_PLATFORM=wayland", "DISPLAY=:0"}, true},
        DisplayCase{"EmptyDisplay", {}, {"DISPLAY="}, true}),
    [](const ::testing::TestParamInfo<DisplayCase>& p) { return std::string(p.param.name); });

// A local DISPLAY counts only when an X server listens on its socket; set but
// unanswered, the program prints its one line instead of aborting.
TEST(LocalDisplay, CountsOnlyWhenItsSocketAnswers) {
    // Local X servers listen on sockets named X<number> in this folder; mkpath also succeeds when
    // it already exists.
    const QString folder = QStringLiteral("/tmp/.X11-unix");
    QDir().mkpath(folder);
    // Starts at 4000 plus the pid modulo 1000, e.g. pid 12345 gives 4345, then steps past every
    // socket already present so a real server or a parallel run is not taken.
    int number = 4000 + static_cast<int>(::getpid() % 1000);
    while (QFileInfo::exists(folder + QStringLiteral("/X%1").arg(number))) ++number;
    const QByteArray path = (folder + QStringLiteral("/X%1").arg(number)).toLocal8Bit();
    // SOCK_CLOEXEC keeps this socket from being inherited by the viewer started further down.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The value-initialized address leaves the rest of sun_path zero, so the copied path ends
    // without copying its terminator.
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    // Without a bound, listening socket the first expectations cannot hold, so the test is skipped
    // rather than failed.
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener, 4) != 0) {
        ::close(listener);
        GTEST_SKIP() << "cannot listen in " << folder.toStdString();
    }
    // Declared after the bind check, which closes the socket itself on skipping; from here the
    // destructor closes and unlinks on any exit, a failed assertion included.
    struct Listening {  // stops listening and removes the socket however the test ends
        int fd;
        QByteArray path;
        ~Listening() {
            ::close(fd);
            ::unlink(path.constData());
        }
    } const listening{listener, path};
    // One environment shared by every call of the lambda; each call overwrites DISPLAY.
    QProcessEnvironment env;
    const auto problem = [&](const QString& display) {
        env.insert(QStringLiteral("DISPLAY"), display);
        return DisplayCheck::Problem(QStringList{QStringLiteral("tw-viewer")}, env);
    };
    // ":N" and "unix:N.0" both name the socket XN; the screen suffix does not change which socket
    // is tried.
    EXPECT_EQ(problem(QStringLiteral(":%1").arg(number)), QString());
    EXPECT_EQ(problem(QStringLiteral("unix:%1.0").arg(number)), QString());
    // The next number is taken to have no listener, so the check reports that nothing answers.
    EXPECT_TRUE(problem(QStringLiteral(":%1").arg(number + 1)).contains(u"no X server answers"));

    // The real program with that same unanswered display must end normally with status 1 and its
    // single line; crashed being false rules out an abort.
    QProcessEnvironment unreachable = WithoutDisplay();
    unreachable.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(number + 1));
    const ProcessRun run = ProcessRun::Run(Viewer, {}, unreachable);
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith("tw-viewer: no display")) << run.err.toStdString();
}

// --- Started by the bus for a client ------------------------------------------------------

// A bus whose service folder starts the built viewer, headless, on its library.
class Activation : public ::testing::Test {
protected:
    // The library's settings path reaches the viewer through TW_LIBRARY below; the Exec line
    // starts it with -Embedding, as an automation start.
    void SetUp() override {
        m_library = std::make_unique<TestLibrary>(
            TestLibrary::Options{.password = TestLibrary::Password::SettingsDefault});
        const QString services = m_dir.filePath(QStringLiteral("services"));
        ASSERT_TRUE(QDir().mkpath(services));
        // The file is named after the bus name it serves, as a bus's service folder lays out
        // activatable services.
        QFile file(services + QStringLiteral("/org.tomewright.TW_Viewer.service"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // %1 is the service name and %2 the viewer's path.
        file.write(QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2 -Embedding\n")
                       .arg(Service, Viewer)
                       .toUtf8());
        file.close();
        // A .sbok whose content is not an exchange file, for the call that must fail.
        QFile bad(m_dir.filePath(QStringLiteral("Bad.sbok")));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("Not for Tomewright\n");
        bad.close();

        QProcessEnvironment env = WithoutDisplay();
        // Offscreen lets the activated viewer pass its display check with no display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TW_LIBRARY"), m_library->Settings().path);
        const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        // Owner-only access, as a runtime folder must have; Qt warns about a runtime folder with
        // looser permissions.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        m_bus = std::make_unique<PrivateBus>(services, env);
        ASSERT_TRUE(m_bus->IsRunning());
    }

    void TearDown() override {
        // The viewer the bus started is this test's to end.
        if (const qint64 pid = m_bus->OwnerPid(Service)) ::kill(static_cast<pid_t>(pid), SIGTERM);
        m_bus.reset();
        m_library.reset();
    }

    // Runs gdbus against the private bus's address; the method gets the interface prefix, e.g.
    // "_CViewer.OpenSpellFile" becomes "org.tomewright.TW_Viewer._CViewer.OpenSpellFile".
    ProcessRun Call(const QString& object, const QString& method, const QString& argument) {
        QStringList arguments{QStringLiteral("call"),
                              QStringLiteral("--address"),
                              m_bus->Address(),
                              QStringLiteral("--dest"),
                              Service,
                              QStringLiteral("--object-path"),
                              object,
                              QStringLiteral("--method"),
                              QStringLiteral("org.tomewright.TW_Viewer.") + method};
        // A null argument sends the call with no argument; an empty but non-null string would
        // still be sent.
        if (!argument.isNull()) arguments << argument;
        return ProcessRun::Run(QStringLiteral("gdbus"), arguments);
    }

    // Holds the services and runtime folders and Bad.sbok; declared first, so it is destroyed
    // last, after the bus and the library.
    QTemporaryDir m_dir;
    std::unique_ptr<TestLibrary> m_library;
    std::unique_ptr<PrivateBus> m_bus;
};

// The first call has no viewer running yet, so it is the bus that starts one from the service
// file; a method with no return value prints "()".
TEST_F(Activation, AClientsCallStartsTheViewerWhichOpensFilesAndReportsFailures) {
    const ProcessRun open =
        Call(QStringLiteral("/CViewer"), QStringLiteral("_CViewer.OpenSpellFile"),
             QStringLiteral(TW_EXAMPLES "/Arcane.spel"));
    EXPECT_EQ(open.exitCode, 0) << open.err.toStdString();
    EXPECT_EQ(open.out.trimmed(), QByteArray("()"));
    // After that call a process owns the service name.
    EXPECT_NE(m_bus->OwnerPid(Service), 0);

    const ProcessRun bad =
        Call(QStringLiteral("/CViewer"), QStringLiteral("_CViewer.OpenSpellbookFile"),
             m_dir.filePath(QStringLiteral("Bad.sbok")));
    // The viewer's failure comes back as a D-Bus error under the service's error name, carrying
    // the method as source and the description.
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_TRUE(
        bad.err.contains("GDBus.Error:org.tomewright.TW_Viewer.Error: OpenSpellbookFile: "
                         "Invalid File requested for Import"))
        << bad.err.toStdString();

    // The same running viewer also answers on a second object path.
    const ProcessRun show =
        Call(QStringLiteral("/Application"), QStringLiteral("_Application.ShowFile"),
             QStringLiteral(TW_EXAMPLES "/Maelle.sbok"));
    EXPECT_EQ(show.exitCode, 0) << show.err.toStdString();
}

}  // namespace

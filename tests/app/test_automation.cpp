// SPDX-License-Identifier: GPL-3.0-or-later
// Automation over a session bus of the test's own: this process serves the
// viewer's objects, and gdbus, a client written elsewhere, calls them.
#include "PrivateBus.h"
#include "ProcessRun.h"
#include "TestLibrary.h"
#include "UiTestEnvironment.h"
#include "app/AutomationServer.h"
#include "app/Declarations.h"
#include "app/Main.h"
#include "app/MainWindowOwner.h"
#include "library/Database.h"
#include "model/MousePointer.h"
#include "model/WorkProgress.h"
#include "ui/main/Frm_Main.h"
#include "ui/toolkit/ReportListView.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QXmlStreamReader>

#include <memory>
#include <optional>

using namespace Declarations;

namespace {

// Well-known bus name the viewer's server claims. Call reuses it as the destination, and Methods
// keeps only interfaces whose names start with it plus a dot.
const QString Service = QStringLiteral("org.tomewright.TW_Viewer");
// gdbus writes a failed call to stderr as "Error: " plus this prefix plus the server's message and
// a newline. The Calls test compares the whole of stderr, so the prefix must match exactly.
const QByteArray ErrorPrefix = "GDBus.Error:org.tomewright.TW_Viewer.Error: ";

// Fixture: each suite shares one private bus. Each test gets a fresh library, a connection named
// "viewer" and an AutomationServer that has claimed Service on it, before any gdbus call is made.
class Automation : public UiTest {
protected:
    // One bus serves all tests of a suite. SetUp asserts it is still running before each test uses
    // its address.
    static void SetUpTestSuite() { s_bus = std::make_unique<PrivateBus>(); }
    static void TearDownTestSuite() { s_bus.reset(); }

    // The steps run in order of dependency. The server takes the connection by reference, so the
    // connection must be connected first. Bad.spel is written into the library folder only after
    // the library exists.
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(s_bus->IsRunning());
        m_library = std::make_unique<TestLibrary>(
            TestLibrary::Options{.password = TestLibrary::Password::SettingsDefault});
        m_connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(s_bus->Address(), QStringLiteral("viewer")));
        ASSERT_TRUE(m_connection->isConnected());
        m_server = std::make_unique<AutomationServer>(*m_connection);
        ASSERT_TRUE(m_server->Start());
        // The cases reach this file as "%/Bad.spel". Both OpenSpellFile and OpenSpellbookFile are
        // expected to refuse its content with "Invalid File requested for Import".
        QFile bad(m_library->Folder() + QStringLiteral("/Bad.spel"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("For Tomewright Use Only, not\r\n1\r\n");
    }

    // Teardown runs in reverse. The server goes before the connection it refers to. The named
    // connection is dropped from the bus, because connectToBus with the same name would otherwise
    // hand the next test the old connection. The globals are reset so that no test sees the
    // window, file or pointer of the one before.
    void TearDown() override {
        m_server.reset();
        m_connection.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("viewer"));
        MainWindowOwner::Release();
        Shown_File = LoadedFile();
        Command_File.clear();
        MousePointer::SetScreen(MousePointer::Default);
        m_library.reset();
        UiTest::TearDown();
    }

    // "@" in an argument stands for the examples' folder, "%" for the test's own.
    QString Expand(QString text) const {
        // Every '@' and '%' is replaced. For example "%/Missing.spel" becomes the library folder
        // followed by "/Missing.spel". The cases' arguments, expected errors and command files all
        // pass through here.
        text.replace(u'@', QStringLiteral(TW_EXAMPLES));
        text.replace(u'%', m_library->Folder());
        return text;
    }

    // gdbus takes its options after the subcommand, so --address is put after the first argument
    // ("call" or "introspect"). The arguments must therefore not be empty.
    static ProcessRun Gdbus(const QStringList& arguments) {
        return ProcessRun::WhileServing(
            QStringLiteral("gdbus"),
            QStringList{arguments.first(), QStringLiteral("--address"), s_bus->Address()} +
                arguments.mid(1));
    }

    // The method is given without the common prefix. For example "_CViewer.OpenSpellFile" becomes
    // "org.tomewright.TW_Viewer._CViewer.OpenSpellFile".
    ProcessRun Call(const QString& object, const QString& method, const QString& argument) {
        QStringList arguments{QStringLiteral("call"),
                              QStringLiteral("--dest"),
                              Service,
                              QStringLiteral("--object-path"),
                              object,
                              QStringLiteral("--method"),
                              QStringLiteral("org.tomewright.TW_Viewer.") + method};
        // Only a null QString means "no argument", as for Show. An empty but non-null string would
        // still be passed to gdbus.
        if (!argument.isNull()) arguments << Expand(argument);
        return Gdbus(arguments);
    }

    static std::unique_ptr<PrivateBus> s_bus;
    std::unique_ptr<TestLibrary> m_library;
    std::unique_ptr<QDBusConnection> m_connection;
    std::unique_ptr<AutomationServer> m_server;
};

std::unique_ptr<PrivateBus> Automation::s_bus;

// --- Calls ---------------------------------------------------------------------

struct CallCase {
    const char* name;
    const char* startedWith;  // command line of Main before the call; null: no window yet
    const char* object;
    const char* method;  // interface and member after "org.tomewright.TW_Viewer."
    const char* argument;
    const char* error;  // null: success; else the error's whole message
    // Expected count of LV_Spells after the call, whether it succeeded or failed.
    int rows;
    // Expected visibility of the window after the call.
    bool shown;
    // Expected Command_File after Expand. The empty string means none was set.
    const char* commandFile;
    friend void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }
};

class Calls : public Automation, public ::testing::WithParamInterface<CallCase> {};

// Each case may first start the program with a file, then makes one gdbus call. It checks the
// client's result, and then the window's state, which a failed call must leave as the case
// describes.
TEST_P(Calls, ReachTheWindowAndReportFailuresToTheClient) {
    const CallCase& c = GetParam();
    if (c.startedWith != nullptr) Main(Expand(QString::fromUtf8(c.startedWith)));

    const ProcessRun run = Call(QString::fromUtf8(c.object), QString::fromUtf8(c.method),
                                c.argument ? QString::fromUtf8(c.argument) : QString());

    if (c.error == nullptr) {
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // A method with no return values answers an empty tuple, which gdbus prints as "()".
        EXPECT_EQ(run.out.trimmed(), QByteArray("()"));
    } else {
        EXPECT_NE(run.exitCode, 0);
        EXPECT_EQ(run.err.toStdString(),
                  ("Error: " + ErrorPrefix + Expand(QString::fromUtf8(c.error)).toUtf8() + '\n')
                      .toStdString());
    }
    // The program shows nothing of a failed call.
    EXPECT_EQ(TakeMessages(), QStringList());

    // A window exists and is loaded in every case, even when a reader was refused without a window
    // before it. For example, OpenSpellFileOfABadFile leaves a hidden, loaded window with 0 rows.
    Frm_Main* window = MainWindowOwner::Existing();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsLoaded());
    EXPECT_EQ(window->isVisible(), c.shown);
    EXPECT_EQ(window->LV_Spells().Count(), c.rows);
    // Command_File is set by ShowFile even when the file fails. In
    // ShowFileOfAMissingFileOnALoadedWindow it becomes "%/Missing.sbok", while the rows stay at 5
    // from Arcane.spel.
    EXPECT_EQ(Command_File, Expand(QString::fromUtf8(c.commandFile)));
    // Also after a spellbook, read or refused, the pointer is back.
    EXPECT_EQ(MousePointer::Screen(), MousePointer::Default);
}

// The name generator turns each case's name into the test name, so names must be unique and usable
// as identifiers.
INSTANTIATE_TEST_SUITE_P(
    Gdbus, Calls,
    ::testing::Values(
        // A reader without a window makes and loads one, but does not show it.
        CallCase{"OpenSpellFile", nullptr, "/CViewer", "_CViewer.OpenSpellFile", "@/Arcane.spel",
                 nullptr, 5, false, ""},
        CallCase{"OpenSpellbookFile", nullptr, "/CViewer", "_CViewer.OpenSpellbookFile",
                 "@/Maelle.sbok", nullptr, 3, false, ""},
        CallCase{"OpenSpellFileIntoTheShownWindow", "@/Maelle.sbok", "/CViewer",
                 "_CViewer.OpenSpellFile", "@/Arcane.spel", nullptr, 5, true, "@/Maelle.sbok"},
        CallCase{"OpenSpellFileOfABadFile", nullptr, "/CViewer", "_CViewer.OpenSpellFile",
                 "%/Bad.spel", "OpenSpellFile: Invalid File requested for Import", 0, false, ""},
        CallCase{"OpenSpellbookFileOfABadFile", nullptr, "/CViewer", "_CViewer.OpenSpellbookFile",
                 "%/Bad.spel", "OpenSpellbookFile: Invalid File requested for Import", 0, false,
                 ""},
        CallCase{"OpenSpellFileOfAMissingFile", "@/Arcane.spel", "/CViewer",
                 "_CViewer.OpenSpellFile", "%/Missing.spel",
                 "OpenSpellFile: File not found: %/Missing.spel", 5, true, "@/Arcane.spel"},
        // A spell file read as a spellbook runs out of lines; nothing of it is shown.
        CallCase{"OpenSpellbookFileOfASpellFile", nullptr, "/CViewer", "_CViewer.OpenSpellbookFile",
                 "@/Arcane.spel", "OpenSpellbookFile: Input past end of file: line 8 is missing", 0,
                 false, ""},
        CallCase{"Show", nullptr, "/Application", "_Application.Show", nullptr, nullptr, 0, true,
                 ""},
        CallCase{"ShowFileLoadsTheWindowWithTheFile", nullptr, "/Application",
                 "_Application.ShowFile", "@/Arcane.spel", nullptr, 5, true, "@/Arcane.spel"},
        // A loaded window opens the file as its Open does.
        CallCase{"ShowFileOnALoadedWindow", "@/Arcane.spel", "/Application",
                 "_Application.ShowFile", "@/Maelle.sbok", nullptr, 3, true, "@/Maelle.sbok"},
        CallCase{"ShowFileOfAMissingFileOnALoadedWindow", "@/Arcane.spel", "/Application",
                 "_Application.ShowFile", "%/Missing.sbok",
                 "ShowFile: File not found: %/Missing.sbok", 5, true, "%/Missing.sbok"},
        CallCase{
            "ShowFileOfNoKindOnALoadedWindow", "@/Arcane.spel", "/Application",
            "_Application.ShowFile", "%/Notes.txt",
            "ShowFile: \"%/Notes.txt\" was not opened: TW Viewer opens spell files (.spel) and "
            "spellbook files (.sbok).",
            5, true, "%/Notes.txt"}),
    [](const ::testing::TestParamInfo<CallCase>& p) { return std::string(p.param.name); });

// ShowFile with no window makes a window and loads a spellbook. The shown kind becomes 2, the
// caption carries the expanded path, and the global Spellbook_Level is read from the file.
TEST_F(Automation, ShowFileOfASpellbookShowsItsHeaderInTheWindow) {
    const ProcessRun run =
        Call(QStringLiteral("/Application"), QStringLiteral("_Application.ShowFile"),
             QStringLiteral("@/Maelle.sbok"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    Frm_Main* window = MainWindowOwner::Existing();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ShownFileType(), 2);
    // Expand leaves the closing parenthesis alone, since it only replaces '@' and '%'.
    EXPECT_EQ(window->windowTitle(),
              QStringLiteral("Tomewright Viewer (") + Expand(QStringLiteral("@/Maelle.sbok)")));
    EXPECT_EQ(Spellbook_Level, QStringLiteral("7"));
}

// A client's reader shows its file in the window exactly as the window's Open
// does: kind, caption, spellbook panel and menu follow the file read.
TEST_F(Automation, AClientsReadShowsTheFileAsTheWindowsOpenDoes) {
    // The program starts on a spellbook (kind 2), so the reader's switch to a spell file (kind 1)
    // shows in the kind, the caption, the spellbook panel and the menu.
    Main(Expand(QStringLiteral("@/Maelle.sbok")));
    Frm_Main* window = MainWindowOwner::Existing();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->ShownFileType(), 2);
    const ProcessRun run =
        Call(QStringLiteral("/CViewer"), QStringLiteral("_CViewer.OpenSpellFile"),
             QStringLiteral("@/Arcane.spel"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(window->ShownFileType(), 1);
    EXPECT_EQ(window->windowTitle(),
              QStringLiteral("Tomewright Viewer (") + Expand(QStringLiteral("@/Arcane.spel)")));
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("fra_Spellbook"))->isVisible());
    EXPECT_FALSE(
        window->findChild<QMenu*>(QStringLiteral("Menu_Spellbook"))->menuAction()->isVisible());
    EXPECT_EQ(window->LV_Spells().Count(), 5);
    // Both the list view and the global collection hold the five spells of Arcane.spel.
    EXPECT_EQ(Spell_Collection.size(), 5u);
    EXPECT_EQ(TakeMessages(), QStringList());
}

TEST_F(Automation, AfterTheWindowIsUnloadedAReaderMakesANewOneWithoutShowingIt) {
    Main(Expand(QStringLiteral("@/Arcane.spel")));
    QPointer<Frm_Main> first = MainWindowOwner::Existing();
    ASSERT_FALSE(first.isNull());
    first->close();
    // Flushing deferred deletes lets the closed window be destroyed here. The QPointer then reads
    // null, and the owner has no window left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(MainWindowOwner::Existing(), nullptr);

    const ProcessRun run =
        Call(QStringLiteral("/CViewer"), QStringLiteral("_CViewer.OpenSpellbookFile"),
             QStringLiteral("@/Maelle.sbok"));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    Frm_Main* second = MainWindowOwner::Existing();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsLoaded());
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(second->LV_Spells().Count(), 3);
}

// --- A call during an import -----------------------------------------------------

// An object of the viewer's connection that answers every call from a thread of
// its own, while the main thread is busy. The bus keeps a client's calls in
// order, so its answer means the client's calls before it have reached the
// viewer and wait for the main thread.
class Probe : public QDBusVirtualObject {
public:
    // The probe has no described interface. It only has to answer Ping.
    QString introspect(const QString&) const override { return {}; }
    // Every message gets an empty reply. Returning whether the send succeeded tells the connection
    // the message was handled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        return connection.send(message.createReply());
    }
};

// The window shows an import's progress by drawing it, never by turning the
// event loop: a client's read that arrives while the import walks the spells
// runs after it, as before.
TEST_F(Automation, AClientsReadDuringAnImportRunsAfterIt) {
    // A spell file with 5 rows is loaded first. During the import the list must keep showing those
    // 5, and the read of the 3-row spellbook must come only after.
    Main(Expand(QStringLiteral("@/Arcane.spel")));
    Frm_Main* window = MainWindowOwner::Existing();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->LV_Spells().Count(), 5);

    // The probe lives on its own thread so it can answer while the main thread is held inside the
    // write hook.
    QThread probeThread;
    Probe probe;
    probe.moveToThread(&probeThread);
    probeThread.start();
    ASSERT_TRUE(m_connection->registerVirtualObject(QStringLiteral("/Probe"), &probe));
    // A separate named connection plays the client. Its messages to the viewer's connection keep
    // their order on the bus.
    QDBusConnection client =
        QDBusConnection::connectToBus(s_bus->Address(), QStringLiteral("client"));
    ASSERT_TRUE(client.isConnected());

    std::optional<QDBusPendingCall> read;
    QList<int> rowsDuringImport;
    qputenv(WorkProgress::QuietVariable, "0");  // every spell is counted, and drawn
    // The hook runs for each database write. Only writes to "Spells" count, and each records the
    // rows shown at that moment. The first one sends the read asynchronously, then blocks on Ping
    // for up to 30 s. A reply means the read has already reached the viewer and waits for the main
    // thread.
    Database::SetWriteHook([&](const QString& table, const QStringList&) {
        if (table != u"Spells") return;
        rowsDuringImport << window->LV_Spells().Count();
        // Only one read is sent; later writes just record rows.
        if (read) return;
        QDBusMessage call =
            QDBusMessage::createMethodCall(Service, QStringLiteral("/CViewer"),
                                           QStringLiteral("org.tomewright.TW_Viewer._CViewer"),
                                           QStringLiteral("OpenSpellbookFile"));
        call << Expand(QStringLiteral("@/Maelle.sbok"));
        read = client.asyncCall(call);
        const QDBusMessage answer =
            client.call(QDBusMessage::createMethodCall(Service, QStringLiteral("/Probe"),
                                                       QStringLiteral("org.tomewright.Probe"),
                                                       QStringLiteral("Ping")),
                        QDBus::Block, 30000);
        EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
    });
    // The click runs the whole import before it returns, calling the hook along the way.
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("Toolbar1_Import")),
                      Qt::LeftButton);
    // The hook captures locals by reference, so it is removed before they go out of scope. Then
    // the probe is unregistered and its thread is stopped before the probe is destroyed.
    Database::SetWriteHook(nullptr);
    qunsetenv(WorkProgress::QuietVariable);
    m_connection->unregisterObject(QStringLiteral("/Probe"));
    probeThread.quit();
    probeThread.wait();

    // The whole import saw the file it was started on.
    EXPECT_EQ(rowsDuringImport, QList<int>(5, 5));
    ASSERT_TRUE(read.has_value());
    // With the main thread free again, events are served in 50 ms rounds for up to 30 s, until the
    // queued read completes.
    const QDeadlineTimer deadline(30000);
    while (!read->isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(read->isFinished());
    EXPECT_FALSE(read->isError()) << read->error().message().toStdString();
    // The read ran after the import and left the 3 rows of Maelle.sbok.
    EXPECT_EQ(window->LV_Spells().Count(), 3);
    EXPECT_EQ(TakeMessages(), QStringList());
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
}

// --- The interfaces are those of the files -----------------------------------------

// "interface.method(direction type name, ...)" for each method of the interfaces
// named org.tomewright.TW_Viewer.* in an introspection document.
QSet<QString> Methods(const QByteArray& xml) {
    QSet<QString> methods;
    QXmlStreamReader reader(xml);
    QString interface;
    QString method;
    QStringList args;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto a = reader.attributes();
            if (reader.name() == u"interface")
                interface = a.value(QLatin1String("name")).toString();
            if (reader.name() == u"method") {
                method = a.value(QLatin1String("name")).toString();
                args.clear();
            }
            if (reader.name() == u"arg" && !method.isEmpty()) {
                args << a.value(QLatin1String("direction")).toString() + u' ' +
                            a.value(QLatin1String("type")).toString() + u' ' +
                            a.value(QLatin1String("name")).toString();
            }
        } else if (reader.isEndElement() && reader.name() == u"method") {
            // Standard interfaces such as the introspection interface itself are left out, so only
            // the viewer's methods are compared.
            if (interface.startsWith(Service + u'.')) {
                methods.insert(interface + u'.' + method + u'(' + args.join(u", ") + u')');
            }
            method.clear();
        }
    }
    return methods;
}

// A file that cannot be opened reads as empty, which gives an empty method set. The size check in
// the Interfaces test then fails.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct InterfaceCase {
    const char* object;
    const char* file;
    friend void PrintTo(const InterfaceCase& c, std::ostream* os) { *os << c.object; }
};

class Interfaces : public Automation, public ::testing::WithParamInterface<InterfaceCase> {};

TEST_P(Interfaces, AreThoseOfTheInterfaceFiles) {
    // With --xml, gdbus prints the object's introspection document to stdout, which Methods then
    // parses.
    const ProcessRun run = Gdbus({QStringLiteral("introspect"), QStringLiteral("--dest"), Service,
                                  QStringLiteral("--object-path"),
                                  QString::fromUtf8(GetParam().object), QStringLiteral("--xml")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QSet<QString> expected =
        Methods(ReadAll(QStringLiteral(TW_DBUS_XML "/") + QString::fromUtf8(GetParam().file)));
    // Each interface file declares two methods. Checking this keeps an empty or misread file from
    // passing as equal.
    EXPECT_EQ(expected.size(), 2);
    EXPECT_EQ(Methods(run.out), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Objects, Interfaces,
    ::testing::Values(InterfaceCase{"/Application", "org.tomewright.TW_Viewer._Application.xml"},
                      InterfaceCase{"/CViewer", "org.tomewright.TW_Viewer._CViewer.xml"}),
    [](const ::testing::TestParamInfo<InterfaceCase>& p) {
        // The leading '/' is dropped because test names cannot contain it. For example "/CViewer"
        // gives "CViewer".
        return std::string(p.param.object + 1);
    });

// --- A second program ------------------------------------------------------------

QStringList s_logged;
// Collects every Qt log message, so the test can prove a second server logs nothing.
void Record(QtMsgType, const QMessageLogContext&, const QString& message) { s_logged << message; }

// A second connection to the same bus tries to claim Service while the fixture's server holds it.
// Start must fail without logging or showing anything.
TEST_F(Automation, SecondProgramRunsWithoutTheNameAndSaysNothing) {
    QDBusConnection second =
        QDBusConnection::connectToBus(s_bus->Address(), QStringLiteral("second"));
    ASSERT_TRUE(second.isConnected());
    s_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(Record);
    bool named = true;
    {
        // The inner scope destroys the server before the handler is restored, so anything logged
        // by its destructor is also caught.
        AutomationServer server(second);
        named = server.Start();
    }
    qInstallMessageHandler(previous);
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));

    EXPECT_FALSE(named);
    EXPECT_EQ(s_logged, QStringList());
    EXPECT_EQ(TakeMessages(), QStringList());
    // The first program keeps the name.
    const ProcessRun owner = Gdbus(
        {QStringLiteral("call"), QStringLiteral("--dest"), QStringLiteral("org.freedesktop.DBus"),
         QStringLiteral("--object-path"), QStringLiteral("/org/freedesktop/DBus"),
         QStringLiteral("--method"), QStringLiteral("org.freedesktop.DBus.GetNameOwner"), Service});
    // GetNameOwner answers the unique name of the owning connection. It must be the fixture's
    // connection, not the second one.
    EXPECT_TRUE(owner.out.contains(m_connection->baseService().toUtf8()))
        << owner.out.toStdString();
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// tw-viewer: the window program, also the automation server of the session bus.
#include "app/AutomationServer.h"
#include "app/DisplayCheck.h"
#include "app/Main.h"
#include "app/MainWindowOwner.h"
#include "app/StartupOptions.h"
#include "model/Version.h"
#include "ui/toolkit/PointerScope.h"

#include <QApplication>
#include <QDBusConnection>
#include <QIcon>

#include <cstdio>
#include <memory>

namespace {

// The names are set first because VersionText and the parser's help read them, and the help path
// runs before any application object exists.
void SetNames() {
    QCoreApplication::setApplicationName(QStringLiteral("tw-viewer"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TW_VERSION));
}

// Decoded by hand from the local 8-bit encoding, as no application object exists yet to supply
// QCoreApplication::arguments.
QStringList RawArguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

}  // namespace

int main(int argc, char* argv[]) {
    SetNames();
    const QStringList raw = RawArguments(argc, argv);

    // Help and version need no window system.
    const StartupOptions::Request request = StartupOptions::Parse(raw);
    if (request != StartupOptions::Request::Run) {
        // A plain QCoreApplication needs no window system, so help and version work without a
        // display.
        const QCoreApplication app(argc, argv);
        const QString text = request == StartupOptions::Request::Help
                                 ? StartupOptions::HelpText()
                                 : StartupOptions::VersionText();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }

    // Checked on the raw arguments so that a -platform option counts; on failure the program exits
    // with status 1 before QApplication could abort.
    const QString problem = DisplayCheck::Problem(raw, QProcessEnvironment::systemEnvironment());
    if (!problem.isEmpty()) {
        std::fputs(problem.toLocal8Bit().constData(), stderr);
        return 1;
    }

    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tomewright.TW_Viewer"));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("org.tomewright.TW_Viewer"),
                         QIcon(QStringLiteral(":/about/org.tomewright.TW_Viewer.svg"))));
    PointerScope::InstallScreenHook();

    // Before the window loads, so that a client's call waits for the load
    // rather than for a second program.
    auto automation = std::make_unique<AutomationServer>(QDBusConnection::sessionBus());
    automation->Start();

    Main(Command(QCoreApplication::arguments()));
    const int status = QApplication::exec();
    // Teardown order: the window goes while the automation server and the application still exist,
    // then the server, then app as main returns.
    MainWindowOwner::Release();
    automation.reset();
    return status;
}

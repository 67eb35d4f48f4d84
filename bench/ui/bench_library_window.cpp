// SPDX-License-Identifier: GPL-3.0-or-later
// Times the library window on the library TW_LIBRARY names: from File, Browse
// Library to the first rows drawn, and to the whole library read; each keystroke of a name filter
// typed into it, and rubbed out, until its rows are drawn (the slowest); a sort by name. Prints
// JSON. With --rss-empty or --rss-open it only reports the peak resident memory of the main window
// alone, or with the library window open on every spell, filtered and sorted once.
#include "exchange/LoadedFile.h"
#include "ui/library/LibrarySpellModel.h"
#include "ui/library/LibraryWindow.h"
#include "ui/main/Frm_Main.h"
#include "ui/toolkit/ModalAnswers.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long PeakRssKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) return std::atol(line.mid(6).trimmed().constData());
    }
    return -1;
}

// Until the window has answered and drawn what it shows.
void Settle(LibraryWindow& window) {
    while (window.IsBusy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    window.repaint();
    QCoreApplication::processEvents();
}

LoadedFile shownFile;

std::unique_ptr<Frm_Main> MainWindow() {
    auto window = std::make_unique<Frm_Main>(shownFile);
    window->Load(QString());
    window->Show();
    QCoreApplication::processEvents();
    return window;
}

// File, Browse Library until the first rows are drawn.
LibraryWindow& Browse(Frm_Main& main) {
    main.findChild<QAction*>(QStringLiteral("Menu_File_Browse_Library"))->trigger();
    LibraryWindow* window = main.findChild<LibraryWindow*>();
    if (window == nullptr) {
        std::fprintf(stderr, "bench_library_window: no library window\n");
        std::_Exit(1);
    }
    while (window->Model().rowCount() == 0 && window->IsBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    window->repaint();
    QCoreApplication::processEvents();
    return *window;
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ModalAnswers::Arm();
    const char* mode = argc > 1 ? argv[1] : "";

    auto main = MainWindow();
    if (std::strcmp(mode, "--rss-empty") == 0) {
        std::printf("{\"peak_rss_kb\": %ld}\n", PeakRssKb());
        std::fflush(stdout);
        std::_Exit(0);
    }
    const auto start = Clock::now();
    LibraryWindow& window = Browse(*main);
    const double firstRows = Seconds(start);
    Settle(window);
    const double wholeRead = Seconds(start);
    const int rows = window.Model().rowCount();
    if (rows == 0 || !ModalAnswers::TakeMessages().isEmpty()) {
        std::fprintf(stderr, "bench_library_window: the library did not show cleanly\n");
        return 1;
    }

    // Parts of the generated names, typed and rubbed out key by key.
    auto* filter = window.findChild<QLineEdit*>(QStringLiteral("Filter"));
    double keystroke = 0;
    int fewest = rows;
    for (const QString& typed : {QStringLiteral("ember 1"), QStringLiteral("zqx")}) {
        for (const QChar key : typed) {
            const auto pressed = Clock::now();
            QTest::keyClick(filter, key.toLatin1());
            Settle(window);
            keystroke = std::max(keystroke, Seconds(pressed));
            fewest = std::min(fewest, window.Model().rowCount());
        }
        for (qsizetype i = 0; i < typed.size(); ++i) {
            const auto pressed = Clock::now();
            QTest::keyClick(filter, Qt::Key_Backspace);
            Settle(window);
            keystroke = std::max(keystroke, Seconds(pressed));
        }
    }
    const auto sorting = Clock::now();
    window.Table().sortByColumn(LibrarySpellModel::NameColumn, Qt::DescendingOrder);
    Settle(window);
    const double sort = Seconds(sorting);

    if (std::strcmp(mode, "--rss-open") == 0) {
        std::printf("{\"peak_rss_kb\": %ld, \"rows\": %d}\n", PeakRssKb(), rows);
    } else {
        std::printf(
            "{\"spells\": %d, \"first_rows_s\": %.4f, \"whole_read_s\": %.4f, "
            "\"keystroke_s\": %.4f, \"fewest_rows\": %d, \"sort_s\": %.4f}\n",
            rows, firstRows, wholeRead, keystroke, fewest, sort);
    }
    std::fflush(stdout);
    std::_Exit(0);  // freeing the spells is no part of the figures
}

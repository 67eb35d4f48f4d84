// SPDX-License-Identifier: GPL-3.0-or-later
// Times the main window on a large exchange file: File, Open until the list is
// filled, the first spell shown and the window drawn, against the reader alone
// on the same file; a sort by each column; checking and clearing every row.
// Prints JSON. With --rss-empty or --rss-open it only reports the peak resident
// memory of an empty window, or of one with the file open; with --details it
// opens the file and times showing each spell's details, drawn, and reports the
// slowest (for a file of spells with huge fields).
#include "exchange/CViewer.h"
#include "exchange/HeadlessListView.h"
#include "exchange/LoadedFile.h"
#include "ui/main/Frm_Main.h"
#include "ui/toolkit/ModalAnswers.h"
#include "ui/toolkit/ReportListModel.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Everything the window has queued (layout, painting) is done.
void settle() { QCoreApplication::processEvents(); }

long peakRssKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) return std::atol(line.mid(6).trimmed().constData());
    }
    return -1;
}

// The file the windows show, as the program holds it.
LoadedFile shownFile;

std::unique_ptr<Frm_Main> shownWindow() {
    auto window = std::make_unique<Frm_Main>(shownFile);
    window->Load(QString());
    window->Show();
    settle();
    return window;
}

void trigger(Frm_Main& window, const char* action) {
    window.findChild<QAction*>(QString::fromLatin1(action))->trigger();
}

void open(Frm_Main& window, const QString& path) {
    ModalAnswers::QueueFileName(path);
    trigger(window, "Menu_File_Open");
    settle();
}

double readerSeconds(const QString& path, bool spellbook) {
    HeadlessListView rows;
    const auto start = Clock::now();
    CViewer reader(rows);
    const LoadedFile read = spellbook ? reader.OpenSpellbookFile(path) : reader.OpenSpellFile(path);
    return seconds(start);  // giving the records back is no part of the figure
}

void clickHeader(Frm_Main& window, int column) {
    QHeaderView* header = window.LV_Spells().horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: bench_window FILE [RUNS] | FILE --rss-empty | FILE --rss-open\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ModalAnswers::Arm();  // the file dialog is answered; a message box would be recorded
    const QString path = QString::fromLocal8Bit(argv[1]);
    const bool spellbook = path.endsWith(QStringLiteral(".sbok"));

    if (argc > 2 && std::strcmp(argv[2], "--rss-empty") == 0) {
        auto window = shownWindow();
        std::printf("{\"peak_rss_kb\": %ld}\n", peakRssKb());
        std::fflush(stdout);
        std::_Exit(0);
    }
    if (argc > 2 && std::strcmp(argv[2], "--rss-open") == 0) {
        auto window = shownWindow();
        open(*window, path);
        std::printf("{\"peak_rss_kb\": %ld, \"rows\": %d}\n", peakRssKb(),
                    window->LV_Spells().Count());
        std::fflush(stdout);
        std::_Exit(0);
    }

    if (argc > 2 && std::strcmp(argv[2], "--details") == 0) {
        auto window = shownWindow();
        open(*window, path);
        ReportListView& list = window->LV_Spells();
        double slowest = 0;
        for (int row = 1; row <= list.Count(); ++row) {
            const QRect cell = list.visualRect(list.Model().index(row - 1, 1));
            const auto start = Clock::now();
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
            window->repaint();
            settle();
            slowest = std::max(slowest, seconds(start));
        }
        std::printf("{\"rows\": %d, \"details_s\": %.4f, \"messages\": %d}\n", list.Count(),
                    slowest, static_cast<int>(ModalAnswers::TakeMessages().size()));
        std::fflush(stdout);
        std::_Exit(0);
    }

    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    double reader = 1e9;
    double window = 1e9;
    for (int i = 0; i < runs; ++i) {
        shownFile = LoadedFile();
        reader = std::min(reader, readerSeconds(path, spellbook));

        auto shown = shownWindow();
        const auto start = Clock::now();
        open(*shown, path);
        window = std::min(window, seconds(start));
        if (shown->LV_Spells().Count() == 0 || !ModalAnswers::TakeMessages().isEmpty()) {
            std::fprintf(stderr, "bench_window: the file did not open cleanly\n");
            return 1;
        }
    }

    // Sorting and checking on one window with the file open.
    auto shown = shownWindow();
    open(*shown, path);
    double sortWorst = 0;
    for (int column = 0; column < 3; ++column) {
        const auto start = Clock::now();
        clickHeader(*shown, column);
        settle();
        sortWorst = std::max(sortWorst, seconds(start));
    }
    double checkWorst = 0;
    for (const char* item : {"PopUp_UnCheck", "PopUp_Check"}) {
        const auto start = Clock::now();
        trigger(*shown, item);
        settle();
        checkWorst = std::max(checkWorst, seconds(start));
    }
    std::printf(
        "{\"spells\": %d, \"reader_s\": %.4f, \"window_open_s\": %.4f, \"open_ratio\": %.2f, "
        "\"sort_s\": %.4f, \"check_all_s\": %.4f}\n",
        shown->LV_Spells().Count(), reader, window, window / reader, sortWorst, checkWorst);
    std::fflush(stdout);
    std::_Exit(0);  // freeing 100,000 rows is no part of the figures
}

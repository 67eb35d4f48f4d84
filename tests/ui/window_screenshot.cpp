// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the main window with an exchange file open, on the offscreen platform,
// into a PNG: the picture of the window in the README.
//   tw_window_screenshot OUT.png FILE
#include "exchange/LoadedFile.h"
#include "library/LibrarySettings.h"
#include "library/engine/LibraryFile.h"
#include "ui/main/Frm_Main.h"
#include "ui/toolkit/ModalAnswers.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tw_window_screenshot OUT.png FILE\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // A library of its own with the standard schools, so the school list is filled.
    QTemporaryDir folder;
    LibrarySettings settings{folder.filePath(QStringLiteral("Spells.mdb")),
                             QStringLiteral("screenshot")};
    LibraryFile::Create(settings, LibraryFile::StandardSchools());
    qputenv("TW_LIBRARY", settings.path.toLocal8Bit());
    qputenv("TW_LIBRARY_PASSWORD", settings.password.toLocal8Bit());

    ModalAnswers::Arm();
    LoadedFile shown;
    Frm_Main window(shown);
    window.Load(QString::fromLocal8Bit(argv[2]));
    window.Show();
    QCoreApplication::processEvents();
    for (const ModalAnswers::Message& m : ModalAnswers::TakeMessages()) {
        std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
        return 1;
    }
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "tw_window_screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

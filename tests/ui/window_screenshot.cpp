// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the main window with an exchange file open, on the offscreen platform,
// into a PNG: the pictures of the window in the README, under a light and
// under a dark desktop palette (Fusion style both).
//   tw_window_screenshot [--dark] OUT.png FILE
#include "DesktopPalette.h"
#include "exchange/LoadedFile.h"
#include "library/LibrarySettings.h"
#include "library/engine/LibraryFile.h"
#include "ui/main/Frm_Main.h"
#include "ui/toolkit/ModalAnswers.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char* argv[]) {
    const bool dark = argc == 4 && QByteArrayView(argv[1]) == "--dark";
    if (argc != 3 && !dark) {
        std::fprintf(stderr, "usage: tw_window_screenshot [--dark] OUT.png FILE\n");
        return 2;
    }
    const char* out = argv[argc - 2];
    const char* file = argv[argc - 1];
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(dark ? DesktopPalette::Dark() : DesktopPalette::Light());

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
    window.Load(QString::fromLocal8Bit(file));
    window.Show();
    QCoreApplication::processEvents();
    for (const ModalAnswers::Message& m : ModalAnswers::TakeMessages()) {
        std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
        return 1;
    }
    // The window on a strip of the desktop's own colour, so the picture shows
    // which desktop it sits on.
    constexpr int Margin = 12;
    const QPixmap drawn = window.grab();
    const qreal ratio = drawn.devicePixelRatio();
    QPixmap picture((drawn.deviceIndependentSize().toSize() + QSize(2 * Margin, 2 * Margin)) *
                    ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(QApplication::palette().color(QPalette::Window));
    QPainter painter(&picture);
    painter.drawPixmap(Margin, Margin, drawn);
    painter.end();
    if (!picture.save(QString::fromLocal8Bit(out))) {
        std::fprintf(stderr, "tw_window_screenshot: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

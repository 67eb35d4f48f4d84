// SPDX-License-Identifier: GPL-3.0-or-later
// render-icon SVG OUT_DIR SIZE...: draws the application's SVG icon into
// OUT_DIR/SIZExSIZE/apps/<name>.png for each size, laid out as the hicolor theme is.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fputs("usage: render-icon SVG OUT_DIR SIZE...\n", stderr);
        return 2;
    }
    const QString svg = QString::fromLocal8Bit(argv[1]);
    const QString outDir = QString::fromLocal8Bit(argv[2]);
    // The SVG is read once, here, and the same renderer draws every size below.
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "render-icon: cannot read %s\n", argv[1]);
        return 1;
    }
    // The name is everything before the last dot of the file name, so "app.icon.svg" gives
    // "app.icon.png" in each size folder.
    const QString name = QFileInfo(svg).completeBaseName();
    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLatin1(argv[i]).toInt(&ok);
        // Sizes from 1 to 1024 pass; the first bad one stops the run with 2, and the sizes before
        // it stay written.
        if (!ok || size <= 0 || size > 1024) {
            std::fprintf(stderr, "render-icon: bad size %s\n", argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds no set pixels, so it is cleared first and whatever the SVG leaves
        // undrawn stays transparent.
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            // With no target rectangle the renderer scales the SVG to the whole image, so each
            // size fills its own square.
            renderer.render(&painter);
        }
        // The second argument fills both %2 places, so "out" and 48 give "out/48x48/apps".
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(outDir).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(dir, name);
        // mkpath also succeeds when the folder is already there, so a second run overwrites the
        // earlier PNGs.
        if (!QDir().mkpath(dir) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "render-icon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}

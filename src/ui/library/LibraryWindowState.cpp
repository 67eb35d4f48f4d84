// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/library/LibraryWindowState.h"

#include "model/TW_Error.h"
#include "model/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QWindow>

namespace {

const QString Geometry = QStringLiteral("LibraryWindow/geometry");
const QString Size = QStringLiteral("LibraryWindow/size");
const QString Panes = QStringLiteral("LibraryWindow/panes");
const QString Columns = QStringLiteral("LibraryWindow/columns");
const QString TextSearchKey = QStringLiteral("LibraryWindow/textSearch");

}  // namespace

QString LibraryWindowState::Path() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is invalid and ignored, as XDG tools do.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/tw-viewer/library-window.ini");
}

void LibraryWindowState::Restore(QMainWindow& window, QSplitter& panes, QHeaderView& columns) {
    const QSettings state(Path(), QSettings::IniFormat);
    if (state.status() != QSettings::NoError) return;
    // A size kept on a larger screen, or at a smaller scale, is not forced
    // on this one: the window opens at its own size, fitted.
    const QSize size = state.value(Size).toSize();
    const QScreen* screen = window.screen();
    const QMargins frame =
        window.windowHandle() != nullptr ? window.windowHandle()->frameMargins() : QMargins();
    if (size.isValid() && screen != nullptr &&
        screen->availableGeometry().size().shrunkBy(frame).expandedTo(size) ==
            screen->availableGeometry().size().shrunkBy(frame)) {
        window.restoreGeometry(state.value(Geometry).toByteArray());
    }
    panes.restoreState(state.value(Panes).toByteArray());
    columns.restoreState(state.value(Columns).toByteArray());
}

bool LibraryWindowState::TextSearch() {
    const QSettings state(Path(), QSettings::IniFormat);
    return state.status() == QSettings::NoError && state.value(TextSearchKey, false).toBool();
}

void LibraryWindowState::Save(const QMainWindow& window, const QSplitter& panes,
                              const QHeaderView& columns, bool textSearch) {
    const QString path = Path();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSettings would replace the file itself, losing a failing write; it
    // writes a private copy here, and the file is replaced whole from that.
    const QTemporaryDir staging;
    if (!staging.isValid()) return;
    const QString staged = staging.filePath(QStringLiteral("library-window.ini"));
    {
        QSettings state(staged, QSettings::IniFormat);
        state.setValue(Geometry, window.saveGeometry());
        state.setValue(Size, window.size());
        state.setValue(Panes, panes.saveState());
        state.setValue(Columns, columns.saveState());
        state.setValue(TextSearchKey, textSearch);
        state.sync();
        if (state.status() != QSettings::NoError) return;
    }
    QFile written(staged);
    if (!written.open(QIODevice::ReadOnly)) return;
    try {
        WholeFile(QStringLiteral("LibraryWindow")).Write(path, written.readAll());
    } catch (const TW_Error&) {
        // The layout is a convenience: the last one stored stays as it was.
    }
}

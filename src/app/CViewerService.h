// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusContext>
#include <QObject>
#include <QString>

// The automation class CViewer, exported at /CViewer: each call reads the file
// into the main window and shows it there as the window's Open does (the window
// is made and loaded, but not shown, when there is none yet). A failure is the
// call's error reply and leaves the window as it was.
class CViewerService : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    explicit CViewerService(QObject* parent = nullptr);

public slots:
    // Both leave the mouse pointer as they found it: nothing else in the program
    // would restore the busy pointer of the read.
    void OpenSpellFile(const QString& FileLocation);
    void OpenSpellbookFile(const QString& FileLocation);
};

#pragma once

#include <QDBusContext>
#include <QObject>
#include <QString>

// The automation class CViewer, exported at /CViewer: each call reads with a
// reader of its own, into the main window's spell list (made and loaded, but
// not shown, when there is no window yet). A failure is the call's error reply.
class CViewerService : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    explicit CViewerService(QObject* parent = nullptr);

public slots:
    void OpenSpellFile(const QString& FileLocation);
    // Leaves the mouse pointer as it found it: nothing else in the program
    // would restore the busy pointer the reader sets for a spellbook.
    void OpenSpellbookFile(const QString& FileLocation);
};

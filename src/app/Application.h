// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusContext>
#include <QObject>
#include <QString>

// The automation class Application, exported at /Application: shows the main
// window, optionally with a file for it to open when it loads.
class Application : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    explicit Application(QObject* parent = nullptr);

public slots:
    // Shows the main window (modeless, no owner); showing it for the first time
    // loads it, and the load opens Command_File.
    void Show();
    // Sets Command_File to Path, then shows the window as Show does; its load
    // opens the file. A window that is already loaded opens the file then, as
    // its Open does, and a failure is the call's error reply.
    void ShowFile(const QString& Path);
};

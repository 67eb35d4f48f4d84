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
    // Sets Command_File to Path, then shows the window as Show does. A window
    // that is already loaded keeps its contents: Command_File is read only
    // while the window loads.
    void ShowFile(const QString& Path);
};

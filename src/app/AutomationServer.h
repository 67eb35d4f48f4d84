// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Application.h"
#include "app/CViewerService.h"

#include <QDBusConnection>

// The program's automation objects on a bus: /Application and /CViewer under
// the service name org.tomewright.TW_Viewer.
class AutomationServer {
public:
    static const QString ServiceName;

    explicit AutomationServer(const QDBusConnection& connection);
    ~AutomationServer();
    AutomationServer(const AutomationServer&) = delete;
    AutomationServer& operator=(const AutomationServer&) = delete;

    // Exports the objects and asks for the service name. False when there is no
    // bus or another program owns the name; this program then runs on its own,
    // and nothing is said to the user.
    bool Start();

private:
    QDBusConnection m_connection;
    Application m_application;
    CViewerService m_viewer;
    bool m_exported = false;
    bool m_named = false;
};

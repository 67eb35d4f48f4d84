// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AutomationServer.h"

#include "applicationadaptor.h"
#include "cvieweradaptor.h"

#include <QDBusConnectionInterface>

const QString AutomationServer::ServiceName = QStringLiteral("org.tomewright.TW_Viewer");

namespace {

const QString ApplicationPath = QStringLiteral("/Application");
const QString CViewerPath = QStringLiteral("/CViewer");

}  // namespace

// The copy of the connection refers to the same bus connection the caller holds.
AutomationServer::AutomationServer(const QDBusConnection& connection) : m_connection(connection) {
    // The adaptors belong to their objects and carry the interfaces of the XML files.
    new ApplicationAdaptor(&m_application);
    // Each adaptor gets its object as parent, which frees it; both exist before Start, so
    // ExportAdaptors finds them.
    new CViewerAdaptor(&m_viewer);
}

// The two flags let the destructor undo only what Start achieved, whether or not Start was ever
// called.
AutomationServer::~AutomationServer() {
    if (m_named) m_connection.unregisterService(ServiceName);
    if (m_exported) {
        m_connection.unregisterObject(ApplicationPath);
        m_connection.unregisterObject(CViewerPath);
    }
}

bool AutomationServer::Start() {
    // Without a bus nothing is exported and both flags stay false.
    if (!m_connection.isConnected()) return false;
    // A repeated Start does not export the objects a second time.
    if (!m_exported) {
        // The objects count as exported only when both paths register; the && skips /CViewer when
        // /Application fails.
        m_exported =
            m_connection.registerObject(ApplicationPath, &m_application,
                                        QDBusConnection::ExportAdaptors) &&
            m_connection.registerObject(CViewerPath, &m_viewer, QDBusConnection::ExportAdaptors);
    }
    if (!m_exported) return false;
    // Not queued: a second program gives up the name at once and runs alone.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        m_connection.interface()->registerService(ServiceName,
                                                  QDBusConnectionInterface::DontQueueService,
                                                  QDBusConnectionInterface::DontAllowReplacement);
    // A call that got no valid answer, or any reply other than ServiceRegistered, such as the name
    // already being owned, leaves m_named false.
    m_named = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    return m_named;
}

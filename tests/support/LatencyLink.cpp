// SPDX-License-Identifier: GPL-3.0-or-later
#include "LatencyLink.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <signal.h>

#include <stdexcept>

namespace {

// Beside the test program, which gtest's own main starts without an
// application object to ask.
QString ProxyProgram() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() +
           QStringLiteral("/tw_latency_proxy");
}

}  // namespace

LatencyLink::LatencyLink(int serverPort, int delayMs) {
    if (!m_dir.isValid()) throw std::runtime_error("no folder for the proxy's counts");
    m_process.start(ProxyProgram(), {QStringLiteral("--target"), QString::number(serverPort),
                                     QStringLiteral("--delay-ms"), QString::number(delayMs),
                                     QStringLiteral("--stats"), m_dir.filePath("stats")});
    if (!m_process.waitForStarted(10000) || !m_process.waitForReadyRead(10000))
        throw std::runtime_error("tw_latency_proxy did not start: " +
                                 m_process.errorString().toStdString());
    bool ok = false;
    m_port = m_process.readLine().trimmed().toInt(&ok);
    if (!ok || m_port <= 0) throw std::runtime_error("tw_latency_proxy named no port");
}

LatencyLink::~LatencyLink() {
    Thaw();
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) m_process.kill();
    m_process.waitForFinished(5000);
}

QString LatencyLink::Uri(const QString& serverUri) const {
    // postgresql://user:password@host:PORT/db: the port is the one after the
    // last '@' of the authority.
    static const QRegularExpression port(QStringLiteral("^(postgres(?:ql)?://[^/]*:)(\\d+)(/.*)$"));
    const QRegularExpressionMatch match = port.match(serverUri);
    if (!match.hasMatch()) throw std::runtime_error("the URI names no port");
    return match.captured(1) + QString::number(m_port) + match.captured(3);
}

LatencyLink::Stats LatencyLink::Read() const {
    QFile file(m_dir.filePath("stats"));
    Stats stats;
    if (!file.open(QIODevice::ReadOnly)) return stats;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 2) continue;
        const long long value = parts[1].toLongLong();
        if (parts[0] == "connections") stats.connections = value;
        if (parts[0] == "closed") stats.closed = value;
        if (parts[0] == "bytes_to_server") stats.bytesToServer = value;
        if (parts[0] == "bytes_to_client") stats.bytesToClient = value;
        if (parts[0] == "round_trips") stats.roundTrips = value;
    }
    return stats;
}

LatencyLink::Stats LatencyLink::Settled(long long connections) const {
    QDeadlineTimer deadline(10000);
    for (;;) {
        const Stats stats = Read();
        if (stats.connections >= connections && stats.closed == stats.connections) return stats;
        if (deadline.hasExpired())
            throw std::runtime_error("tw_latency_proxy did not close its connections");
        QThread::msleep(5);
    }
}

void LatencyLink::Freeze() {
    if (m_process.processId() > 0) kill(pid_t(m_process.processId()), SIGSTOP);
}

void LatencyLink::Thaw() {
    if (m_process.processId() > 0) kill(pid_t(m_process.processId()), SIGCONT);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateBus.h"

#include "ProcessRun.h"

#include <QFile>
#include <QRegularExpression>

PrivateBus::PrivateBus(const QString& serviceDir, const QProcessEnvironment& environment) {
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return;
    QString text = QStringLiteral(
                       "<busconfig>\n"
                       "  <type>session</type>\n"
                       "  <listen>unix:dir=%1</listen>\n"
                       "  <auth>EXTERNAL</auth>\n")
                       .arg(m_dir.path());
    if (!serviceDir.isEmpty())
        text += QStringLiteral("  <servicedir>%1</servicedir>\n").arg(serviceDir);
    text += QStringLiteral(
        "  <policy context=\"default\">\n"
        "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
        "    <allow eavesdrop=\"true\"/>\n"
        "    <allow own=\"*\"/>\n"
        "  </policy>\n"
        "</busconfig>\n");
    file.write(text.toUtf8());
    file.close();

    m_daemon.setProcessEnvironment(environment);
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    // The daemon prints its address once it listens.
    while (m_daemon.state() != QProcess::NotRunning && !m_daemon.canReadLine()) {
        m_daemon.waitForReadyRead(-1);
    }
    if (m_daemon.canReadLine()) m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    if (m_daemon.state() == QProcess::NotRunning) return;
    m_daemon.terminate();
    m_daemon.waitForFinished(-1);
}

qint64 PrivateBus::OwnerPid(const QString& name) const {
    const ProcessRun run = ProcessRun::Run(
        QStringLiteral("gdbus"),
        {QStringLiteral("call"), QStringLiteral("--address"), m_address, QStringLiteral("--dest"),
         QStringLiteral("org.freedesktop.DBus"), QStringLiteral("--object-path"),
         QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("--method"),
         QStringLiteral("org.freedesktop.DBus.GetConnectionUnixProcessID"), name});
    if (run.exitCode != 0) return 0;
    // "(uint32 1234,)"
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("uint32 (\\d+)")).match(QString::fromUtf8(run.out));
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateCups.h"

#include "ProcessRun.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace {

// A backend that keeps the document: a raw queue hands it the job's file as
// its sixth argument (or standard input), and the queue's URI names the folder.
const char* const Backend = R"(#!/bin/sh
[ $# -eq 0 ] && { echo 'direct twkeep "Unknown" "Keeps each job"'; exit 0; }
folder=${DEVICE_URI#twkeep:}
if [ $# -ge 6 ]; then cat "$6"; else cat; fi > "$folder/.job-$1" &&
    chmod 644 "$folder/.job-$1" && mv "$folder/.job-$1" "$folder/job-$1"
)";

}  // namespace

PrivateCups::PrivateCups(const QString& queue) { Start(queue); }

PrivateCups::~PrivateCups() {
    if (m_daemon.state() == QProcess::NotRunning) return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(10000)) {
        m_daemon.kill();
        m_daemon.waitForFinished(-1);
    }
}

QProcessEnvironment PrivateCups::Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), m_dir.filePath(QStringLiteral("cups.sock")));
    // The user's own lpoptions must not pick another printer or options.
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.remove(QStringLiteral("PRINTER"));
    env.remove(QStringLiteral("LPDEST"));
    return env;
}

QByteArray PrivateCups::Document(const QString& jobId, int milliseconds) const {
    // "queue-12" is job 12.
    const QString number = jobId.section(u'-', -1);
    QFile file(m_dir.filePath(QStringLiteral("jobs/job-") + number));
    const QDeadlineTimer deadline(milliseconds);
    while (!file.exists() && !deadline.hasExpired()) QThread::msleep(50);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

bool PrivateCups::Write(const QString& name, const QString& text, bool executable) {
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        return Fail(QStringLiteral("cannot write ") + file.fileName());
    file.close();
    if (executable) {
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                            QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                            QFile::ExeOther);
    }
    return true;
}

bool PrivateCups::Fail(const QString& problem) {
    m_problem = problem;
    return false;
}

bool PrivateCups::Start(const QString& queue) {
    const QString cupsd =
        QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin")});
    const QString lpadmin =
        QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {QStringLiteral("/usr/sbin")});
    if (cupsd.isEmpty() || lpadmin.isEmpty())
        return Fail(QStringLiteral("cupsd or lpadmin is not installed (cups-daemon, cups-client)"));
    if (!m_dir.isValid()) return Fail(QStringLiteral("no temporary folder"));
    const QDir dir(m_dir.path());
    for (const char* sub : {"conf", "cache", "spool", "state", "tmp", "log", "jobs", "bin/backend"})
        dir.mkpath(QString::fromLatin1(sub));
    // The scheduler runs the backend as its own user, which may not be ours.
    const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                      QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                      QFile::ExeOther;
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                            QFile::ExeOther);
    QFile::setPermissions(dir.filePath(QStringLiteral("jobs")), open);
    QFile::setPermissions(dir.filePath(QStringLiteral("tmp")), open);
    // Cups's own programs, and the backend that keeps the documents.
    for (const char* sub : {"daemon", "filter", "notifier", "cgi-bin", "driver", "monitor"}) {
        const QString name = QString::fromLatin1(sub);
        QFile::link(QStringLiteral("/usr/lib/cups/") + name,
                    dir.filePath(QStringLiteral("bin/") + name));
    }
    if (!Write(QStringLiteral("bin/backend/twkeep"), QString::fromLatin1(Backend), true))
        return false;
    const QString path = m_dir.path();
    if (!Write(QStringLiteral("conf/cupsd.conf"),
               QStringLiteral("Listen %1/cups.sock\n"
                              "LogLevel info\n"
                              "WebInterface No\n"
                              "Browsing No\n"
                              "DefaultAuthType None\n"
                              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                              "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                              "  </Limit>\n</Policy>\n")
                   .arg(path)) ||
        !Write(QStringLiteral("conf/cups-files.conf"),
               QStringLiteral("ServerRoot %1/conf\n"
                              "AccessLog %1/log/access_log\n"
                              "ErrorLog %1/log/error_log\n"
                              "PageLog %1/log/page_log\n"
                              "CacheDir %1/cache\n"
                              "DataDir /usr/share/cups\n"
                              "DocumentRoot /usr/share/cups/doc-root\n"
                              "RequestRoot %1/spool\n"
                              "ServerBin %1/bin\n"
                              "StateDir %1/state\n"
                              "TempDir %1/tmp\n"
                              "Sandboxing Relaxed\n")
                   .arg(path)))
        return false;

    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    m_daemon.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"),
                           dir.filePath(QStringLiteral("conf/cupsd.conf")), QStringLiteral("-s"),
                           dir.filePath(QStringLiteral("conf/cups-files.conf"))});
    if (!m_daemon.waitForStarted()) return Fail(QStringLiteral("cupsd does not start"));
    // The scheduler answers once it listens.
    const QDeadlineTimer deadline(20000);
    while (!QFile::exists(dir.filePath(QStringLiteral("cups.sock")))) {
        if (m_daemon.state() == QProcess::NotRunning || deadline.hasExpired()) {
            return Fail(QStringLiteral("cupsd cannot run here: ") +
                        QString::fromLocal8Bit(m_daemon.readAll()).trimmed());
        }
        QThread::msleep(50);
    }
    const ProcessRun added =
        ProcessRun::Run(lpadmin,
                        {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                         QStringLiteral("twkeep:") + dir.filePath(QStringLiteral("jobs")),
                         QStringLiteral("-m"), QStringLiteral("raw")},
                        Environment());
    if (added.exitCode != 0) {
        return Fail(QStringLiteral("lpadmin cannot add a queue: ") +
                    QString::fromLocal8Bit(added.err).trimmed());
    }
    return true;
}

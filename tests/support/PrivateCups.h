// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// A CUPS scheduler of the test's own, listening on a socket in a folder of its
// own, with one queue whose every job's document is kept as a file
// (jobs/job-ID in that folder, read by Document()) instead of being printed.
// Lives as long as this object.
// Needs cupsd and lpadmin (cups-daemon, cups-client); where they cannot run,
// Problem() says why and the test skips.
class PrivateCups {
public:
    explicit PrivateCups(const QString& queue);
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Empty when the scheduler runs with the queue added.
    QString Problem() const { return m_problem; }
    // What lp needs to reach this scheduler (CUPS_SERVER).
    QProcessEnvironment Environment() const;
    // The document of a job, once the queue has printed it; empty after
    // waiting that long.
    QByteArray Document(const QString& jobId, int milliseconds = 30000) const;

private:
    bool Write(const QString& name, const QString& text, bool executable = false);
    bool Fail(const QString& problem);
    bool Start(const QString& queue);

    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_problem;
};

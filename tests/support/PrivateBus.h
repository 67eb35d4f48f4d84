// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// A session bus of the test's own: a dbus-daemon that lives as long as this
// object. Services in serviceDir are started on demand, with the given
// environment (the daemon passes its own to what it starts).
class PrivateBus {
public:
    explicit PrivateBus(
        const QString& serviceDir = QString(),
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool IsRunning() const { return !m_address.isEmpty(); }
    QString Address() const { return m_address; }
    // The process that owns a bus name, 0 when none does.
    qint64 OwnerPid(const QString& name) const;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

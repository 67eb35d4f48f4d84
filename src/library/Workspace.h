// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A named session of the engine. The library creates one and holds it; the
// engine here needs nothing of it, so it only keeps its name and user.
class Workspace {
public:
    Workspace(QString name, QString user);

    const QString& Name() const { return m_name; }
    const QString& UserName() const { return m_user; }

private:
    QString m_name;
    QString m_user;
};

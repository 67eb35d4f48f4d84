// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// A print queue of the CUPS scheduler, reached through its lp client (found
// on PATH, run without a shell), so that tw-library prints with no Qt Gui or
// print support of its own. CUPS_SERVER and the user's lpoptions apply as
// they do to lp.
class CupsQueue {
public:
    explicit CupsQueue(QString printer) : m_printer(std::move(printer)) {}

    // Hands the file to the queue and returns the job's id ("office-12"). The
    // scheduler has a copy when this returns. Throws TW_Error with lp's own
    // reason when the job is refused. Each option goes to lp as "-o OPTION".
    QString Submit(const QString& path, const QString& title,
                   const QStringList& options = {}) const;

private:
    QString m_printer;
};

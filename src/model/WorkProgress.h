// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QString>

// One piece of long work that counts what it has done, reported through
// WorkReport as "<verb> <done> of <total> <unit>..." ("Importing 1,200 of
// 20,000 spells..."). Work that ends within about a second reports nothing, and
// later reports come at most a few times a second, so counting every item
// costs next to nothing. The report is finished when the object goes.
class WorkProgress {
public:
    WorkProgress(QString verb, qint64 total, QString unit);
    ~WorkProgress();
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    void Advance(qint64 done);

    // The quiet time, unless the environment variable QuietVariable sets
    // another in milliseconds (0: report from the first Advance), which lets
    // tests see the reports of short work.
    static constexpr qint64 QuietMilliseconds = 1000;
    static constexpr const char* QuietVariable = "TW_PROGRESS_QUIET_MS";
    static constexpr qint64 IntervalMilliseconds = 200;

private:
    QString m_verb;
    qint64 m_total;
    QString m_unit;
    qint64 m_quiet;
    QElapsedTimer m_started;
    qint64 m_lastShown = -1;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/WorkProgress.h"

#include "model/WorkReport.h"

#include <QLocale>

namespace {

// A set value of zero or more replaces QuietMilliseconds; an unset, unparsable or negative one
// keeps the default.
qint64 QuietTime() {
    bool set = false;
    const int quiet = qEnvironmentVariableIntValue(WorkProgress::QuietVariable, &set);
    return set && quiet >= 0 ? quiet : WorkProgress::QuietMilliseconds;
}

}  // namespace

WorkProgress::WorkProgress(QString verb, qint64 total, QString unit)
    : m_verb(std::move(verb)), m_total(total), m_unit(std::move(unit)), m_quiet(QuietTime()) {
    m_started.start();
}

// Finished is sent only when m_lastShown is non-negative, which Advance makes it on its first
// report.
WorkProgress::~WorkProgress() {
    if (m_lastShown >= 0) WorkReport::Send(WorkReport::Kind::Finished, QString());
}

// Nothing is shown during the quiet time. After that, reports come at least IntervalMilliseconds
// apart, except that done reaching m_total always reports, so the final count appears.
void WorkProgress::Advance(qint64 done) {
    const qint64 elapsed = m_started.elapsed();
    if (elapsed < m_quiet) return;
    if (m_lastShown >= 0 && elapsed - m_lastShown < IntervalMilliseconds && done < m_total) return;
    m_lastShown = elapsed;
    // Grouped digits as the C locale writes them, the same on every machine.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // verb "Reading", done 1234, total 5000 and unit "spells" give "Reading 1,234 of 5,000
    // spells...".
    WorkReport::Send(WorkReport::Kind::Progress,
                     QStringLiteral("%1 %2 of %3 %4...")
                         .arg(m_verb, english.toString(done), english.toString(m_total), m_unit));
}

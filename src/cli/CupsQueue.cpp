// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CupsQueue.h"

#include "model/ChildProgram.h"
#include "model/TW_Error.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

// lp gives up on a scheduler it cannot reach well within this.
constexpr int LpMilliseconds = 120000;

// Every failure below goes through here, so a caller always gets one TW_Error kind that names the
// printer and carries the reason.
[[noreturn]] void Refused(const QString& printer, const QString& reason) {
    throw TW_Error(
        TW_Error::PathFileAccess, QStringLiteral("CupsQueue"),
        QStringLiteral("The printer %1 did not take the cards: %2").arg(printer, reason));
}

}  // namespace

QString CupsQueue::Submit(const QString& path, const QString& title,
                          const QStringList& options) const {
    const QString lp = ChildProgram::Find(QStringLiteral("lp"));
    // An empty result from Find means no lp was found, and the job is refused before any process
    // is started.
    if (lp.isEmpty()) {
        Refused(m_printer, QStringLiteral("lp, the CUPS client, is not installed (cups-client)."));
    }
    // "-d" names the queue and "-t" the job title. Each caller option becomes its own "-o" pair,
    // so ["a", "b"] gives "-o a -o b".
    QStringList arguments{QStringLiteral("-d"), m_printer, QStringLiteral("-t"), title};
    for (const QString& option : options) arguments << QStringLiteral("-o") << option;
    // "--" ends lp's options, so a path that begins with "-" is still read as the file to print.
    arguments << QStringLiteral("--") << path;
    QProcess process;
    // lp runs with the system environment as passed through ChildProgram::Environment.
    process.setProcessEnvironment(
        ChildProgram::Environment(QProcessEnvironment::systemEnvironment()));
    process.start(lp, arguments);
    // waitForStarted fails when lp could not be run at all; Qt's errorString is then the reason
    // given.
    if (!process.waitForStarted()) Refused(m_printer, process.errorString());
    // On a timeout the child is killed and then waited for before throwing, so no lp is left
    // running behind the QProcess.
    if (!process.waitForFinished(LpMilliseconds)) {
        process.kill();
        process.waitForFinished();
        Refused(m_printer, QStringLiteral("lp did not answer."));
    }
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    // A crash or a nonzero exit is refused with lp's trimmed stderr, or with the exit status
    // number when stderr is empty.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        Refused(m_printer, err.isEmpty()
                               ? QStringLiteral("lp ended with status %1.").arg(process.exitCode())
                               : err);
    }
    // "request id is office-12 (1 file(s))"
    static const QRegularExpression requestId(QStringLiteral("request id is (\\S+)"));
    // The id is the first run of non-blank characters after "request id is". For the example
    // output above it is "office-12".
    const QRegularExpressionMatch match = requestId.match(out);
    // An lp that exits 0 but prints no job id is still treated as a refusal.
    if (!match.hasMatch()) {
        Refused(m_printer, QStringLiteral("lp named no job: %1").arg(out.trimmed()));
    }
    return match.captured(1);
}

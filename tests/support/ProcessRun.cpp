// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessRun.h"

#include <QEventLoop>
#include <QProcess>

namespace {

// Gathers the outcome once the process has stopped or failed to start: a program that never
// started reports -1 instead of whatever exitCode holds, and crashed follows the exit status.
ProcessRun Collect(QProcess& process) {
    ProcessRun result;
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.exitCode = process.error() == QProcess::FailedToStart ? -1 : process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

}  // namespace

ProcessRun ProcessRun::Run(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // A limit of -1 waits with no timeout, and this thread's event loop stays still meanwhile,
    // which is what WhileServing avoids.
    process.waitForFinished(-1);
    return Collect(process);
}

ProcessRun ProcessRun::WhileServing(const QString& program, const QStringList& arguments) {
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    // The loop is entered only while the process runs, so a failed start, whose signal may already
    // have fired, leaves no exec waiting for a quit.
    if (process.state() != QProcess::NotRunning) loop.exec();
    return Collect(process);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs a program to its end and keeps what it printed. WhileServing keeps this
// thread's event loop turning meanwhile, for a client talking to this process.
struct ProcessRun {
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;

    static ProcessRun Run(
        const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    static ProcessRun WhileServing(const QString& program, const QStringList& arguments);
};

// SPDX-License-Identifier: GPL-3.0-or-later
// tw-library: reads exchange files and imports them into the spell library
// without the window.
#include "cli/CardsModule.h"
#include "cli/CommandLine.h"
#include "cli/RunCommand.h"
#include "cli/TerminalProgress.h"
#include "cli/TerminalSink.h"
#include "model/Version.h"

#include <QCoreApplication>
#include <QTextStream>

#include <unistd.h>

#include <memory>

int main(int argc, char* argv[]) {
    TerminalSink standardOutput(STDOUT_FILENO);
    TerminalSink standardError(STDERR_FILENO);
    QTextStream out(&standardOutput);
    QTextStream err(&standardError);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    // Long work draws its progress on stderr only where a person watches it.
    TerminalProgress progress(err, TerminalProgress::StderrIsTerminal());

    const int status = RunCommand(err, [&] {
        QStringList arguments;
        for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
        CommandLine line(arguments);

        // Only the cards command needs Qt Gui; it comes with the module that
        // prints them, which the other commands never load.
        CardsModule cardsModule;
        std::unique_ptr<QCoreApplication> app;
        if (const Command* command = line.Chosen(); command != nullptr && command->printsCards) {
            QString problem;
            if (!cardsModule.Load(problem)) {
                err << "tw-library: cannot print cards: " << problem << Qt::endl;
                return 1;
            }
            cardsModule.ReportWorkTo(progress.Listener());
            app.reset(cardsModule.Application(argc, argv));
        } else {
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
        QCoreApplication::setApplicationName(QStringLiteral("tw-library"));
        QCoreApplication::setApplicationVersion(QStringLiteral(TW_VERSION));
        return line.Run(*app, cardsModule, out, err);
    });
    return WithOutputWritten(status, out, standardOutput, err);
}

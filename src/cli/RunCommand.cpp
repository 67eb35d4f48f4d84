// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RunCommand.h"

#include "cli/TerminalSink.h"
#include "cli/TerminalText.h"
#include "model/ErrorConversion.h"

#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <exception>

// Whatever the command returns is passed through unchanged; only a throw turns into status 1.
int RunCommand(QTextStream& err, const std::function<int()>& command) {
    try {
        return command();
    } catch (...) {
        // This second handler exists because converting or printing the failure can itself throw.
        // The fixed message then goes out through stdio and needs no QString.
        try {
            const TW_Error error = ProgramError(std::current_exception());
            err << "tw-library: " << TerminalText::Escape(error.Description()) << Qt::endl;
        } catch (...) {
            // Memory ran out again while the failure was being told.
            std::fputs("tw-library: Out of memory\n", stderr);
        }
        return 1;
    }
}

int WithOutputWritten(int status, QTextStream& out, const TerminalSink& sink, QTextStream& err) {
    // Flushing first hands the stream's buffered text to the sink, so a failure on that last write
    // is recorded in Error() before it is read.
    out.flush();
    if (sink.Error() == 0) return status;
    err << "tw-library: cannot write to standard output: "
        << QString::fromLocal8Bit(std::strerror(sink.Error())) << Qt::endl;
    return 1;
}

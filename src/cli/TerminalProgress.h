// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/WorkReport.h"

class QTextStream;

// tw-library's listener for long work, installed for the object's life. On a
// terminal a progress report is one line on stderr, rewritten in place and
// cleared when the work ends; elsewhere (a pipe, a file, TERM=dumb) it is not
// written at all, so scripts read what they always did. A notice is always one
// line of its own, "tw-library: " first.
class TerminalProgress {
public:
    // err is the program's stderr stream; terminal says whether a person
    // watches it on a terminal that can rewrite a line.
    TerminalProgress(QTextStream& err, bool terminal);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    // Whether stderr is a terminal that can rewrite a line.
    static bool StderrIsTerminal();

    // The listener itself, also for a module that keeps a report of its own.
    WorkReport::Listener Listener();

private:
    void Report(WorkReport::Kind kind, const QString& text);
    void ClearLine();

    QTextStream& m_err;
    bool m_terminal;
    bool m_lineShown = false;
    WorkReport::Listener m_replaced;
};

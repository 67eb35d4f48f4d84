// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QTextStream;
class TerminalSink;

// tw-library's one outermost handler: runs the command and returns its exit
// status. Whatever it throws ends here as "tw-library: " and the failure's
// description on err (a failed allocation as "Out of memory"), exit status 1.
int RunCommand(QTextStream& err, const std::function<int()>& command);

// The command's status once what it wrote to standard output is all out: a
// write that failed there (a redirect onto a full disk, a closed pipe) is said
// on err with the system's reason and makes the status 1, so no output short
// of its end is taken for a success.
int WithOutputWritten(int status, QTextStream& out, const TerminalSink& sink, QTextStream& err);

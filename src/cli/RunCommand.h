// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QTextStream;

// tw-library's one outermost handler: runs the command and returns its exit
// status. Whatever it throws ends here as "tw-library: " and the failure's
// description on err (a failed allocation as "Out of memory"), exit status 1.
int RunCommand(QTextStream& err, const std::function<int()>& command);

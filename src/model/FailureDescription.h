// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>

// The words the user is shown for a failure of any kind: a TW_Error's own
// description, "Out of memory" for a failed allocation, otherwise the
// exception's text (UTF-8). The window, the command line and the library all
// describe failures through this one function.
QString FailureDescription(const std::exception& failure);

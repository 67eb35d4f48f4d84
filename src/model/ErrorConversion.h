// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/TW_Error.h"

#include <QString>

#include <exception>

// What a boundary (the window, the library's operations, a D-Bus reply, the
// command line) keeps of a failure when it becomes the program's error. A
// TW_Error keeps its number and source; any other failure is described as
// FailureDescription describes it.
struct ErrorConversion {
    // The source of a failure that is not a TW_Error already.
    QString source = {};
    // An engine failure keeps its code as the number; otherwise, as every
    // other failure that is not a TW_Error, it becomes ObjectError.
    bool engineCode = false;
    // The description without the blanks around it.
    bool trimmed = false;
};

// The one conversion of a failure into the program's error, by the boundary's rule.
TW_Error ProgramError(const std::exception& failure, const ErrorConversion& rule = {});
// As above for a failure in flight or captured; one that is not a
// std::exception is an "Unexpected failure".
TW_Error ProgramError(const std::exception_ptr& failure, const ErrorConversion& rule = {});

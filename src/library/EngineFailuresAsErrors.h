// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ErrorConversion.h"

#include <exception>

// Where the library's public operations meet the engines: they raise TW_Error
// only. An engine failure keeps its code as the number and comes from the
// library ("TW_Library"), as scripts rely on; one the engine layer told in its
// own words keeps its number and words; a TW_Error passes as it is.
template <class Operation>
auto EngineFailuresAsErrors(Operation&& operation) {
    try {
        return operation();
    } catch (...) {
        throw ProgramError(std::current_exception(),
                           {.source = QStringLiteral("TW_Library"), .engineCode = true});
    }
}

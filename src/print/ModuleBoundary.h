// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ErrorConversion.h"
#include "model/TW_Error.h"

#include <exception>
#include <optional>

// Runs an entry point's work so that no exception leaves the cards module: the
// module and the program each hold their own copy of the core, and a throw
// across the C entry points would end the program. A failure comes back as
// the program's error; none when memory ran out even for that, which the
// program reports as running out of memory. True when the work was done.
template <class Work>
bool RunWithinModule(Work&& work, std::optional<TW_Error>& failure) noexcept {
    failure.reset();
    try {
        work();
        return true;
    } catch (...) {
        try {
            failure = ProgramError(std::current_exception());
        } catch (...) {
            failure.reset();
        }
        return false;
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/TW_Error.h"

#include <optional>

// What the program's error conversion knows of a database engine's failure:
// its code, on the engine layer's one scale, and, for a failure the engine
// layer has told the user about in its own words, the program's error as told.
// The engine's exception implements it, so the model reads both without
// knowing the engine.
class EngineFailure {
public:
    virtual int Code() const noexcept = 0;
    // The error as the engine layer told it, whatever the boundary's rule;
    // none for a failure the boundary describes by its rule.
    virtual std::optional<TW_Error> AsTold() const = 0;

protected:
    EngineFailure() = default;
    EngineFailure(const EngineFailure&) = default;
    EngineFailure& operator=(const EngineFailure&) = default;
    ~EngineFailure() = default;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the program's error conversion knows of a database engine's failure:
// its code, on the engine layer's one scale. The engine's exception implements
// it, so the model reads the code without knowing the engine.
class EngineFailure {
public:
    virtual int Code() const noexcept = 0;

protected:
    EngineFailure() = default;
    EngineFailure(const EngineFailure&) = default;
    EngineFailure& operator=(const EngineFailure&) = default;
    ~EngineFailure() = default;
};

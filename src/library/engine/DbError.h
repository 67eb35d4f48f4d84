// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/EngineFailure.h"

#include <QString>

#include <exception>
#include <string>

// A failure reported by a database engine: its result code and its message.
// Messages come from the engine and from this layer, never from a key or a
// password.
//
// Codes are on one scale for every engine, the file engine's own numbers; the
// server engine reports its failures with the nearest of them.
class DbError : public std::exception, public EngineFailure {
public:
    enum Code : int {
        Failed = 1,
        Abort = 4,
        Busy = 5,
        IoError = 10,
        Corrupt = 11,
        Full = 13,
        CannotOpen = 14,
        Constraint = 19,
        Misuse = 21,
        Denied = 23,
        NotADatabase = 26,
    };

    DbError(int code, QString message, bool retry = false);

    int Code() const noexcept override { return m_code; }
    const QString& Message() const noexcept { return m_message; }
    // The server gave up the transaction to keep writers apart (a serialization
    // failure or a deadlock): running it again can succeed.
    bool Retry() const noexcept { return m_retry; }
    // The message as the user is shown it (UTF-8).
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int m_code;
    QString m_message;
    bool m_retry;
    std::string m_what;
};

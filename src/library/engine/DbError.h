// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/EngineFailure.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

// A failure reported by a database engine: its result code and its message.
// Messages come from the engine and from this layer, never from a key or a
// password.
//
// Codes are on one scale for every engine, the file engine's own numbers; the
// server engine reports its failures with the nearest of them.
//
// The layer's opening, making and rights operations tell their failures in
// their own words (a library that does not exist, a login that is not the
// owner): such a failure is told already and reaches the user as the
// library's ("TW_Library"), in those words, whatever the boundary's rule.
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
    // The engine's failure of that code, told in the given words, its code
    // kept as the error's number.
    static DbError Told(int code, QString description);
    // A refusal of this layer's own before or instead of any engine failure,
    // numbered as the program numbers it (TW_Error::FileNotFound, ...).
    static DbError Refused(std::int32_t programNumber, QString description);

    // For a refusal, Failed: no engine code describes it.
    int Code() const noexcept override { return m_code; }
    std::optional<TW_Error> AsTold() const override;
    // Told already: a caller that would tell it in other words leaves it be.
    bool IsTold() const noexcept { return m_telling != Telling::Engine; }
    // This failure as the layer tells it: itself when told already, else its
    // code told in the given words (its own message when none are given).
    DbError Retold() const { return Retold(m_message); }
    DbError Retold(QString description) const;
    const QString& Message() const noexcept { return m_message; }
    // The server gave up the transaction to keep writers apart (a serialization
    // failure or a deadlock): running it again can succeed.
    bool Retry() const noexcept { return m_retry; }
    // The transaction cannot go on, and no step of it can be found again one
    // by one: a lock wait or a statement ran out, or the connection failed.
    bool Ends() const noexcept { return m_ends; }
    // This failure, marked as one that ends the transaction.
    DbError Ending() const {
        DbError ending = *this;
        ending.m_ends = true;
        return ending;
    }
    // The message as the user is shown it (UTF-8).
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    enum class Telling { Engine, Told, Refused };
    DbError(Telling telling, int code, std::int32_t programNumber, QString message);

    Telling m_telling = Telling::Engine;
    int m_code;
    std::int32_t m_programNumber = 0;
    QString m_message;
    bool m_retry;
    bool m_ends = false;
    std::string m_what;
};

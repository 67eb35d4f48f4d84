// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/engine/DbError.h"

#include <QByteArray>
#include <QString>

struct pg_result;

// The words of the server engine's failures: libpq's messages made into the
// program's sentences, and the code a SQLSTATE stands for.
class PgErrorText {
public:
    // libpq's message as one line of sentences, without the severities.
    static QString OneLine(const char* text);
    // The first line of a libpq message: the rest repeats the statement or
    // speculates about the cause.
    static QString FirstLine(const char* text);
    // The failure a server's SQLSTATE stands for, on the engines' common scale.
    static int CodeOf(const QByteArray& state);
    // Whether the server asks for the transaction to be tried again.
    static bool Retryable(const QByteArray& state);
    // Whether the failure ends the work of the transaction whatever its
    // statements held: a lock wait or a statement that ran out (55P03,
    // 57014), a connection failing (class 08), a right refused, anything but
    // the data a statement was given (classes 22 and 23, and a value past a
    // limit of the server's, 54), which alone is worth looking for one step
    // at a time. A failure the server asks to retry is retried instead.
    static bool EndsWork(const QByteArray& state);
    // A failed result's own message: its primary text, else all of it in one line.
    static QString Primary(const pg_result* result);

    // Connecting failed with libpq's message: a password refused or missing is
    // the login's, with advice where the password may be given.
    static DbError ConnectFailure(const QString& where, const char* message);
    // The connection was lost under a call.
    static QString Lost(const QString& where, const char* message);
    // The connection was lost and connecting again failed.
    static QString Unreachable(const QString& where, const char* message);
    // A call given up after waited seconds of silence; what a writer had
    // written is the caller's to tell.
    static QString Unanswered(const QString& where, int waited, bool writing);

private:
    // A line of a libpq message without the severity it starts server messages with.
    static QString WithoutSeverity(QString line);
};

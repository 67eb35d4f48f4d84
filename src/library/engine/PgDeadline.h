// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class QDeadlineTimer;
struct pg_conn;

// The client's own deadline on a connection's calls, kept on the socket, so
// that it also holds when the server process itself is stopped. A call the
// server stays silent on past it is cancelled and, when the server does not
// confirm that in time, its connection is closed.
class PgDeadline {
public:
    // For the connection to the library at where; TW_PG_ANSWER_SECONDS in
    // the environment sets the silence allowed beyond the lock wait.
    explicit PgDeadline(QString where);

    // Waits until the command sent on conn (in nonblocking mode) has a result
    // for PQgetResult, or has failed, sending what libpq still holds meanwhile.
    // The server may stay silent for lockWait seconds and the answer seconds
    // beyond; then the call is given up and DbError thrown, telling that
    // nothing was changed unless writing. A link that stops answering
    // (the keepalives or the unacknowledged data of the socket run out) is
    // told in the same words. When given, waited is called once the server
    // has been silent for PgConnection::WaitNoticeSeconds.
    void Await(pg_conn* conn, int lockWait, bool writing,
               const std::function<void()>& waited = {}) const;

private:
    // Waits until the socket can be read (or written too) or until is
    // reached: 1, 0 at a turn's end or until, -1 without a socket.
    static int WaitSocket(pg_conn* conn, const QDeadlineTimer& until, bool write);
    // Ends an unanswered call: cancels it and, without an answer, closes the connection.
    [[noreturn]] void GiveUp(pg_conn* conn, int waited, bool writing) const;
    // The socket gave up on the server: libpq is left to find it closed.
    [[noreturn]] void Silent(pg_conn* conn, qint64 silentMs, bool writing) const;

    static constexpr qint64 TlsTurnMs = 100;

    QString m_where;
    int m_answerSeconds;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/PgDeadline.h"

#include "library/engine/DbError.h"
#include "library/engine/PgConnection.h"
#include "library/engine/PgErrorText.h"

#include <libpq-fe.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <poll.h>
#include <sys/socket.h>
#include <array>
#include <cerrno>
#include <limits>
#include <thread>
#include <utility>

namespace {

int AnswerSecondsGiven() {
    bool given = false;
    const int answer = qEnvironmentVariableIntValue("TW_PG_ANSWER_SECONDS", &given);
    return given && answer > 0 ? answer : PgConnection::AnswerSeconds;
}

// Gives up the results libpq has for the connection.
void DropResults(PGconn* conn) {
    while (PGresult* result = PQgetResult(conn)) PQclear(result);
}

}  // namespace

PgDeadline::PgDeadline(QString where)
    : m_where(std::move(where)), m_answerSeconds(AnswerSecondsGiven()) {}

void PgDeadline::Await(pg_conn* conn, int lockWait, bool writing,
                       const std::function<void()>& waited) const {
    const int limit = lockWait + m_answerSeconds;
    QDeadlineTimer deadline{std::chrono::seconds(limit)};
    QElapsedTimer heard;
    heard.start();
    bool told = !waited;
    for (;;) {
        const int unsent = PQflush(conn);
        if (unsent < 0 && errno == ETIMEDOUT) Silent(conn, heard.elapsed(), writing);
        if (unsent < 0 || !PQisBusy(conn)) break;  // a failure PQgetResult reports, or a result
        QDeadlineTimer until = deadline;
        if (!told) {
            const qint64 left = PgConnection::WaitNoticeSeconds * 1000 - heard.elapsed();
            if (left <= 0) {
                told = true;
                waited();
                continue;
            }
            if (left < until.remainingTime()) until = QDeadlineTimer(left);
        }
        const int ready = WaitSocket(conn, until, unsent > 0);
        if (ready < 0) break;
        if (ready == 0) {
            if (deadline.hasExpired()) GiveUp(conn, limit, writing);
        } else {
            // The server takes or gives something: it is not stuck.
            deadline.setRemainingTime(std::chrono::seconds(limit));
            heard.start();
        }
        if (!PQconsumeInput(conn)) {
            if (errno == ETIMEDOUT) Silent(conn, heard.elapsed(), writing);
            break;
        }
    }
}

void PgDeadline::Silent(pg_conn* conn, qint64 silentMs, bool writing) const {
    if (PQstatus(conn) == CONNECTION_OK) {
        shutdown(PQsocket(conn), SHUT_RDWR);
        PQconsumeInput(conn);
        DropResults(conn);
    }
    throw DbError(DbError::IoError,
                  PgErrorText::Unanswered(m_where, int((silentMs + 500) / 1000), writing))
        .Ending();
}

int PgDeadline::WaitSocket(pg_conn* conn, const QDeadlineTimer& until, bool write) {
    pollfd wait{PQsocket(conn), short(POLLIN | (write ? POLLOUT : 0)), 0};
    if (wait.fd < 0) return -1;
    // Under TLS, libpq can hold the rest of a record that the socket no
    // longer shows: the caller reads after every short turn.
    const qint64 turn = PQsslInUse(conn) ? TlsTurnMs : std::numeric_limits<int>::max();
    for (;;) {
        const int ready = poll(&wait, 1, int(std::min(until.remainingTime(), turn)));
        if (ready >= 0 || errno != EINTR) return ready;
    }
}

void PgDeadline::GiveUp(pg_conn* conn, int waited, bool writing) const {
    // libpq before 17 cancels only by blocking, without a limit of its own:
    // the cancel runs apart, and is only waited for as long as the grace allows.
    if (PGcancel* cancel = PQgetCancel(conn)) {
        std::thread([cancel] {
            std::array<char, 256> error{};
            PQcancel(cancel, error.data(), int(error.size()));
            PQfreeCancel(cancel);
        }).detach();
    }
    bool answered = false;
    if (PQpipelineStatus(conn) == PQ_PIPELINE_OFF) {
        // The cancelled command ends with an error, then its last result.
        QDeadlineTimer grace{std::chrono::seconds(PgConnection::CancelGraceSeconds)};
        while (PQstatus(conn) == CONNECTION_OK) {
            if (PQisBusy(conn)) {
                if (grace.hasExpired() || WaitSocket(conn, grace, false) < 0 ||
                    !PQconsumeInput(conn))
                    break;
                continue;
            }
            PGresult* result = PQgetResult(conn);
            if (!result) {
                answered = true;
                break;
            }
            PQclear(result);
        }
    }
    if (!answered && PQstatus(conn) == CONNECTION_OK) {
        // Closed under libpq, which then finds it closed and gives up the command.
        shutdown(PQsocket(conn), SHUT_RDWR);
        PQconsumeInput(conn);
        DropResults(conn);
    }
    throw DbError(DbError::IoError, PgErrorText::Unanswered(m_where, waited, writing)).Ending();
}

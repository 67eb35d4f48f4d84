// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/PgConnection.h"

#include "library/engine/LibrarySchema.h"
#include "library/engine/PgStatement.h"
#include "library/engine/PgValues.h"
#include "library/engine/ServerAddress.h"
#include "library/engine/ServerRights.h"
#include "model/WorkReport.h"

#include <libpq-fe.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QScopeGuard>

#include <poll.h>
#include <sys/socket.h>
#include <array>
#include <cerrno>
#include <limits>
#include <thread>

namespace {

// The key of the advisory lock the programs before the writers' table lock
// took turns by. Writers still take it, so that old and new programs exclude
// each other while a group upgrades; in pg_locks it shows as two halves.
constexpr quint64 WriterLockKey = 7270385140551716181ULL;
constexpr quint64 WriterLockHigh = WriterLockKey >> 32;
constexpr quint64 WriterLockLow = WriterLockKey & 0xffffffffULL;

// The table whose lock writers take turns by. Not SpellCasters: a lock on it
// from elsewhere must still stop an import part way.
const QString WriterTable = LibrarySchema::Of(LibrarySchema::SchoolNames).name;

// Lock modes in pg_locks that keep a writer's SHARE ROW EXCLUSIVE lock waiting,
// and the one that keeps a reader waiting.
const QStringList WriterConflicts = {
    QStringLiteral("RowExclusiveLock"), QStringLiteral("ShareUpdateExclusiveLock"),
    QStringLiteral("ShareLock"),        QStringLiteral("ShareRowExclusiveLock"),
    QStringLiteral("ExclusiveLock"),    QStringLiteral("AccessExclusiveLock")};
const QStringList ReaderConflicts = {QStringLiteral("AccessExclusiveLock")};

const QString TableLockKinds =
    QStringLiteral("the kind VACUUM FULL, ALTER TABLE, TRUNCATE and LOCK TABLE take");

// A line of a libpq message without the severity it starts server messages with.
QString WithoutSeverity(QString line) {
    line = line.trimmed();
    for (const char* prefix : {"FATAL:  ", "ERROR:  "}) {
        if (line.startsWith(QLatin1String(prefix))) line.remove(0, int(qstrlen(prefix)));
    }
    return line.trimmed();
}

// libpq's message as one line of sentences.
QString OneLine(const char* text) {
    QStringList sentences;
    for (const QString& part : QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts)) {
        QString line = WithoutSeverity(part);
        if (line.isEmpty()) continue;
        if (!line.endsWith(u'.') && !line.endsWith(u'?') && !line.endsWith(u'!')) line += u'.';
        sentences.append(line);
    }
    return sentences.join(u' ').simplified();
}

// The failure a server's SQLSTATE stands for, on the engines' common scale.
int CodeOf(const QByteArray& state) {
    if (state == "40001" || state == "40P01" || state == "55P03") return DbError::Busy;
    if (state.startsWith("23")) return DbError::Constraint;
    if (state == "42501" || state.startsWith("28")) return DbError::Denied;
    if (state == "53100") return DbError::Full;
    if (state.startsWith("08") || state.startsWith("57P")) return DbError::IoError;
    if (state == "XX001" || state == "XX002") return DbError::Corrupt;
    return DbError::Failed;
}

// The first line of a libpq message: the rest repeats the statement or
// speculates about the cause.
QString FirstLine(const char* text) {
    return WithoutSeverity(QString::fromUtf8(text).trimmed().section(u'\n', 0, 0));
}

void DiscardNotice(void*, const char*) {}

// The library's tables as its statements name them, resolved through the search_path.
QStringList QuotedLibraryTables() {
    QStringList tables;
    for (const LibrarySchema::Table& table : LibrarySchema::Tables())
        tables.append(DbConnection::Quote(table.name));
    return tables;
}

// "AccessExclusiveLock" as LOCK TABLE names it: ACCESS EXCLUSIVE.
QString ModeName(const QString& mode) {
    QString name;
    const QString words = QString(mode).remove(QStringLiteral("Lock"));
    for (const QChar c : words) {
        if (c.isUpper() && !name.isEmpty()) name += u' ';
        name += c.toUpper();
    }
    return name;
}

}  // namespace

// A session holding a lock another one waits for, as the server tells it.
struct PgConnection::Holder {
    bool import = false;  // the writers' lock, taken by an import of this or an older program
    QString table;
    QString mode;
    QString who;  // login "anna" with tw-viewer from 192.0.2.7
};

namespace {

QString Whos(const std::vector<PgConnection::Holder>& holders, bool imports) {
    QStringList whos;
    for (const auto& holder : holders) {
        if (holder.import == imports && !whos.contains(holder.who)) whos.append(holder.who);
    }
    return whos.join(QStringLiteral("; "));
}

const PgConnection::Holder* TableLockHolder(const std::vector<PgConnection::Holder>& holders) {
    for (const auto& holder : holders) {
        if (!holder.import) return &holder;
    }
    return nullptr;
}

// "another program (login "gm" with psql) holds a lock on its table "Spells" (ACCESS
// EXCLUSIVE, the kind ... take)".
QString TableLockPhrase(const PgConnection::Holder& holder, const char* verb) {
    return QStringLiteral("another program (%1) %2 a lock on its table \"%3\" (%4, %5)")
        .arg(holder.who, QLatin1String(verb), holder.table, ModeName(holder.mode), TableLockKinds);
}

}  // namespace

void PgConnection::Finish::operator()(pg_conn* conn) const noexcept { PQfinish(conn); }

void PgConnection::ResultDeleter::operator()(pg_result* result) const noexcept { PQclear(result); }

PgConnection::PgConnection(const QString& uri) : m_where(ServerAddress::WithoutPassword(uri)) {
    bool given = false;
    const int answer = qEnvironmentVariableIntValue("TW_PG_ANSWER_SECONDS", &given);
    if (given && answer > 0) m_answerSeconds = answer;
    const QByteArray dbname = uri.toUtf8();
    const QByteArray connectSeconds = QByteArray::number(ConnectSeconds);
    // The URI's own settings win over the defaults before it; the encoding
    // after it is the one this program speaks.
    const std::array<const char*, 9> keys = {
        "connect_timeout",  "keepalives_idle", "keepalives_interval", "keepalives_count",
        "application_name", "dbname",          "client_encoding",     nullptr};
    const std::array<const char*, 9> values = {
        connectSeconds.constData(), "30",   "10",   "3", "tw-viewer",
        dbname.constData(),         "UTF8", nullptr};
    m_conn.reset(PQconnectdbParams(keys.data(), values.data(), 1));
    if (!m_conn) throw DbError(DbError::CannotOpen, QStringLiteral("out of memory"));
    if (PQstatus(m_conn.get()) != CONNECTION_OK) {
        const QString problem = OneLine(PQerrorMessage(m_conn.get()));
        const bool refused = problem.contains(QLatin1String("password authentication failed")) ||
                             problem.contains(QLatin1String("no password supplied"));
        QString advice;
        if (problem.contains(QLatin1String("no password supplied"))) {
            advice = QStringLiteral(
                " Give the password in ~/.pgpass, in PGPASSWORD or through "
                "a PGSERVICE entry.");
        }
        throw DbError(refused ? DbError::Denied : DbError::CannotOpen,
                      QStringLiteral("Cannot connect to the spell library at %1: %2%3")
                          .arg(m_where, problem, advice));
    }
    // The server's notices (an index already there, say) are not the user's
    // business, and libpq would print them on stderr.
    PQsetNoticeProcessor(m_conn.get(), DiscardNotice, nullptr);
    StartSession();
}

PgConnection::~PgConnection() {
    m_closing = true;
    DropPrepared();
}

void PgConnection::StartSession() const {
    // Calls wait on the socket themselves; libpq must never block in a send.
    PQsetnonblocking(m_conn.get(), 1);
    EndTransaction();
    // Outside a writer's transaction nothing waits long for a table lock.
    Run(QByteArray("SET lock_timeout = '") + QByteArray::number(ReadLockWaitSeconds) + "s'");
}

void PgConnection::Raise(const pg_result* result) const { throw Failure(result); }

DbError PgConnection::Failure(const pg_result* result) const {
    if (PQstatus(m_conn.get()) != CONNECTION_OK) {
        return DbError(DbError::IoError,
                       QStringLiteral("The connection to the spell library at %1 was lost (%2).")
                           .arg(m_where, FirstLine(PQerrorMessage(m_conn.get()))));
    }
    if (!result) return DbError(DbError::Failed, OneLine(PQerrorMessage(m_conn.get())));
    const QByteArray state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    QString message = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
    if (message.isEmpty()) message = OneLine(PQresultErrorMessage(result));
    if (state == "42501")
        message = ServerRights::Denied(message, m_where, QString::fromUtf8(PQuser(m_conn.get())),
                                       (m_writing && InTransaction()) || m_beginningWrite);
    if (state == "55P03") message = LockWaitMessage();
    return DbError(CodeOf(state), message, state == "40001" || state == "40P01");
}

QString PgConnection::LockWaitMessage() const {
    const int waited = m_lockWait;
    if (m_writing) {
        return QStringLiteral(
                   "The spell library at %1 is in use: another program held a lock on one of "
                   "its tables (%2) for %3 seconds. Try again when it has finished.")
            .arg(m_where, TableLockKinds, QString::number(waited));
    }
    std::vector<Holder> holders;
    if (!m_lookingUp) {
        // A read keeps nothing: it ends here, so that the server can be asked
        // who holds the lock.
        if (InTransaction()) {
            m_transactionOpen = false;
            try {
                Run("ROLLBACK");
            } catch (const DbError&) {
            }
        }
        holders = Holders(QuotedLibraryTables(), ReaderConflicts, false);
    }
    const Holder* holder = TableLockHolder(holders);
    return QStringLiteral(
               "The spell library at %1 could not be read: %2, and the read gave up after %3 "
               "seconds. Nothing was changed.")
        .arg(m_where,
             holder ? TableLockPhrase(*holder, "holds")
                    : QStringLiteral("another program held a lock on one of its tables (%1)")
                          .arg(TableLockKinds),
             QString::number(waited));
}

void PgConnection::Check(const pg_result* result) const {
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    Raise(result);
}

bool PgConnection::Alive() const {
    PGconn* conn = m_conn.get();
    if (PQstatus(conn) != CONNECTION_OK) return false;
    // An idle connection has nothing to read, unless the server closed it:
    // then its last words (a notice, say) come first and the end after them.
    pollfd idle{PQsocket(conn), POLLIN, 0};
    for (int reads = 0; reads < 8 && poll(&idle, 1, 0) > 0; ++reads) {
        if (!PQconsumeInput(conn)) return false;
    }
    return PQstatus(conn) == CONNECTION_OK;
}

void PgConnection::Ready() const {
    if (InTransaction()) return;
    m_transactionOpen = false;
    if (!Alive()) Reconnect();
}

void PgConnection::EndTransaction() const {
    m_transactionOpen = false;
    m_writing = false;
    m_lockWait = ReadLockWaitSeconds;
}

void PgConnection::Reconnect() const {
    PQreset(m_conn.get());
    ++m_session;
    if (PQstatus(m_conn.get()) != CONNECTION_OK) {
        throw DbError(DbError::IoError,
                      QStringLiteral("The spell library at %1 cannot be reached: the connection "
                                     "to it was lost, and connecting again failed (%2). Nothing "
                                     "was changed.")
                          .arg(m_where, OneLine(PQerrorMessage(m_conn.get()))));
    }
    StartSession();
}

template <class Send>
PgConnection::Result PgConnection::Call(Send send) const {
    Ready();
    if (!send(m_conn.get())) return Result();
    return Collect();
}

PgConnection::Result PgConnection::Collect() const {
    Result kept;
    while (Result next = AwaitResult()) {
        const ExecStatusType status = PQresultStatus(next.get());
        const bool failed = kept && PQresultStatus(kept.get()) == PGRES_FATAL_ERROR;
        if (!failed) kept = std::move(next);
        // A COPY waits for the caller; libpq would give its result forever.
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) break;
    }
    return kept;
}

PgConnection::Result PgConnection::AwaitResult() const {
    PGconn* conn = m_conn.get();
    const int limit = SilenceSeconds();
    QDeadlineTimer deadline{std::chrono::seconds(limit)};
    for (;;) {
        const int unsent = PQflush(conn);
        if (unsent < 0 || !PQisBusy(conn)) break;  // a failure PQgetResult reports, or a result
        const int ready = WaitSocket(deadline, unsent > 0);
        if (ready < 0) break;
        if (ready == 0) {
            if (deadline.hasExpired()) GiveUp(limit);
        } else {
            // The server takes or gives something: it is not stuck.
            deadline.setRemainingTime(std::chrono::seconds(limit));
        }
        if (!PQconsumeInput(conn)) break;
    }
    return Result(PQgetResult(conn));
}

int PgConnection::WaitSocket(const QDeadlineTimer& until, bool write) const {
    PGconn* conn = m_conn.get();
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

void PgConnection::GiveUp(int waited) const {
    PGconn* conn = m_conn.get();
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
        QDeadlineTimer grace{std::chrono::seconds(CancelGraceSeconds)};
        while (PQstatus(conn) == CONNECTION_OK) {
            if (PQisBusy(conn)) {
                if (grace.hasExpired() || WaitSocket(grace, false) < 0 || !PQconsumeInput(conn))
                    break;
                continue;
            }
            if (!Result(PQgetResult(conn))) {
                answered = true;
                break;
            }
        }
    }
    if (!answered && PQstatus(conn) == CONNECTION_OK) {
        // Closed under libpq, which then finds it closed and gives up the command.
        shutdown(PQsocket(conn), SHUT_RDWR);
        PQconsumeInput(conn);
        while (Result(PQgetResult(conn))) {
        }
    }
    QString message = QStringLiteral(
                          "The spell library at %1 did not answer for %2 seconds, so the program "
                          "stopped waiting: the server or the network to it may be stuck.")
                          .arg(m_where, QString::number(waited));
    // What a writer had written is the caller's to tell.
    if (!m_writing) message += QStringLiteral(" Nothing was changed.");
    throw DbError(DbError::IoError, message);
}

PgConnection::Result PgConnection::Run(const QByteArray& sql,
                                       const QList<QByteArray>& values) const {
    const PgValues sent(values);
    Result result = Call([&](PGconn* conn) {
        return values.isEmpty() ? PQsendQuery(conn, sql.constData())
                                : PQsendQueryParams(conn, sql.constData(), sent.Count(), nullptr,
                                                    sent.Values(), sent.Lengths(), nullptr, 0);
    });
    Check(result.get());
    return result;
}

void PgConnection::PrepareNamed(const QByteArray& name, const QByteArray& sql, int values) const {
    const Result result = Call([&](PGconn* conn) {
        return PQsendPrepare(conn, name.constData(), sql.constData(), values, nullptr);
    });
    Check(result.get());
}

PgConnection::Result PgConnection::RunPrepared(const QByteArray& name,
                                               const QList<QByteArray>& values) const {
    const PgValues sent(values);
    Result result = Call([&](PGconn* conn) {
        return PQsendQueryPrepared(conn, name.constData(), sent.Count(), sent.Values(),
                                   sent.Lengths(), nullptr, 0);
    });
    Check(result.get());
    return result;
}

PgConnection::Result PgConnection::DescribePrepared(const QByteArray& name) const {
    Result result =
        Call([&](PGconn* conn) { return PQsendDescribePrepared(conn, name.constData()); });
    Check(result.get());
    return result;
}

void PgConnection::Deallocate(const QByteArray& name) const {
    PGconn* conn = m_conn.get();
    if (m_closing || PQstatus(conn) != CONNECTION_OK || PQisBusy(conn) ||
        PQpipelineStatus(conn) != PQ_PIPELINE_OFF)
        return;
    // Not through Call: a connection found lost is not made again for this.
    try {
        if (PQsendQuery(conn, ("DEALLOCATE " + name).constData())) Collect();
    } catch (const DbError&) {
    }
}

void PgConnection::Exec(const QString& sql) { Run(sql.toUtf8()); }

std::unique_ptr<DbStatement> PgConnection::Prepare(const QString& sql) {
    return std::make_unique<PgStatement>(*this, sql);
}

QByteArray PgConnection::NextStatementName() { return "tw_" + QByteArray::number(++m_statements); }

void PgConnection::SetLibrarySchema(const QString& schema) {
    m_writerTable = Quote(schema) + u'.' + Quote(WriterTable);
}

PgConnection::Result PgConnection::Begin(const QByteArray& statements, int lockWait) {
    for (bool again = true;; again = false) {
        Result result;
        try {
            result = Call([&](PGconn* conn) {
                m_lockWait = lockWait;  // after Ready(), which may start a new session
                return PQsendQuery(conn, statements.constData());
            });
        } catch (const DbError&) {
            // Given up on: a transaction the server began is not the caller's to end.
            const bool begun = PQstatus(m_conn.get()) == CONNECTION_OK &&
                               PQtransactionStatus(m_conn.get()) != PQTRANS_IDLE;
            EndTransaction();
            if (begun) {
                try {
                    Run("ROLLBACK");
                } catch (const DbError&) {
                }
            }
            throw;
        }
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            m_transactionOpen = true;
            return result;
        }
        EndTransaction();
        if (PQstatus(m_conn.get()) != CONNECTION_OK) {
            // Lost on the way in, before anything was written: made again, once.
            if (again) {
                Reconnect();
                continue;
            }
            Raise(result.get());
        }
        if (PQtransactionStatus(m_conn.get()) != PQTRANS_IDLE) Run("ROLLBACK");
        const QByteArray state =
            result ? QByteArray(PQresultErrorField(result.get(), PG_DIAG_SQLSTATE)) : QByteArray();
        if (state == "55P03") return result;
        Raise(result.get());
    }
}

std::vector<PgConnection::Holder> PgConnection::Holders(const QStringList& tables,
                                                        const QStringList& modes,
                                                        bool advisory) const {
    std::vector<Holder> holders;
    if (m_lookingUp) return holders;
    m_lookingUp = true;
    try {
        const Result found = Run(
            "SELECT l.pid IS NULL, l.locktype = 'advisory' OR l.mode = 'ShareRowExclusiveLock',"
            " coalesce(c.relname, ''), l.mode, coalesce(a.usename, ''),"
            " coalesce(a.application_name, ''), coalesce(host(a.client_addr), '')"
            " FROM pg_locks l LEFT JOIN pg_class c ON c.oid = l.relation"
            " LEFT JOIN pg_stat_activity a ON a.pid = l.pid"
            " WHERE l.granted AND l.pid IS DISTINCT FROM pg_backend_pid()"
            " AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())"
            " AND ((l.locktype = 'relation' AND l.mode = ANY($2::text[]) AND l.relation IN"
            " (SELECT to_regclass(t) FROM unnest($1::text[]) t))"
            " OR (l.locktype = 'advisory' AND $3::boolean AND l.classid = $4::oid"
            " AND l.objid = $5::oid AND l.objsubid = 1))"
            " ORDER BY l.pid, l.locktype DESC",
            {PgValues::TextArray(tables), PgValues::TextArray(modes), advisory ? "true" : "false",
             QByteArray::number(WriterLockHigh), QByteArray::number(WriterLockLow)});
        for (int row = 0; row < PQntuples(found.get()); ++row) {
            const auto text = [&](int column) {
                return QString::fromUtf8(PQgetvalue(found.get(), row, column));
            };
            Holder holder;
            holder.import = text(1) == u"t";
            holder.table = text(2);
            holder.mode = text(3);
            if (text(0) == u"t") {
                holder.who = QStringLiteral("a prepared transaction");
            } else {
                holder.who = text(4).isEmpty() ? QStringLiteral("a server process")
                                               : QStringLiteral("login \"%1\"").arg(text(4));
                if (!text(5).isEmpty()) holder.who += QStringLiteral(" with ") + text(5);
                if (!text(6).isEmpty()) holder.who += QStringLiteral(" from ") + text(6);
            }
            holders.push_back(holder);
        }
    } catch (const DbError&) {
        // Who holds it is a courtesy; the wait and its message go on without.
    }
    m_lookingUp = false;
    return holders;
}

void PgConnection::BeginWrite() {
    // A login refused the writers' lock is told that it may not import.
    m_beginningWrite = true;
    const auto begun = qScopeGuard([this] { m_beginningWrite = false; });
    const QByteArray begin = "BEGIN ISOLATION LEVEL READ COMMITTED; SET LOCAL lock_timeout = '" +
                             QByteArray::number(LockWaitSeconds) + "s'";
    const QByteArray table = m_writerTable.isEmpty() ? QByteArray()
                                                     : "; LOCK TABLE " + m_writerTable.toUtf8() +
                                                           " IN SHARE ROW EXCLUSIVE MODE";
    const QByteArray key = QByteArray::number(WriterLockKey);
    // Taken before any statement reads: under READ COMMITTED each later
    // statement sees what the writer before this one committed. Tried first
    // without waiting, so that a writer that has to wait can say so at once.
    const Result tried = Begin(begin + table + (table.isEmpty() ? "" : " NOWAIT") +
                                   "; SELECT pg_try_advisory_xact_lock(" + key + ")",
                               LockWaitSeconds);
    if (PQresultStatus(tried.get()) == PGRES_TUPLES_OK) {
        if (qstrcmp(PQgetvalue(tried.get(), 0, 0), "t") == 0) {
            m_writing = true;
            return;
        }
        Rollback();  // an older program's import holds the advisory lock
    }

    const QStringList tables = m_writerTable.isEmpty() ? QStringList() : QStringList{m_writerTable};
    const std::vector<Holder> before = Holders(tables, WriterConflicts, true);
    const Holder* locker = TableLockHolder(before);
    const QString imports = Whos(before, true);
    WorkReport::Notice(
        locker
            ? QStringLiteral("Waiting for the spell library at %1: %2; waiting up to %3 "
                             "seconds.")
                  .arg(m_where, TableLockPhrase(*locker, "holds"), QString::number(LockWaitSeconds))
            : QStringLiteral("Waiting for another import into the spell library at %1 to "
                             "finish%2; waiting up to %3 seconds.")
                  .arg(
                      m_where,
                      imports.isEmpty() ? QString() : QStringLiteral(" (%1 holds it)").arg(imports),
                      QString::number(LockWaitSeconds)));

    const Result waited =
        Begin(begin + table + "; SELECT pg_advisory_xact_lock(" + key + ")", LockWaitSeconds);
    if (PQresultStatus(waited.get()) == PGRES_TUPLES_OK) {
        m_writing = true;
        return;
    }
    std::vector<Holder> after = Holders(tables, WriterConflicts, true);
    if (after.empty()) after = before;
    const Holder* held = TableLockHolder(after);
    const QString heldBy = Whos(after, true);
    throw DbError(
        DbError::Busy,
        held ? QStringLiteral("The spell library at %1 is in use: %2 for %3 seconds, and nothing "
                              "was changed. Try again when it has finished.")
                   .arg(m_where, TableLockPhrase(*held, "held"), QString::number(LockWaitSeconds))
             : QStringLiteral("The spell library at %1 is in use: another import%2 held it for "
                              "%3 seconds, and nothing was changed. Try again when it has "
                              "finished.")
                   .arg(m_where, heldBy.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(heldBy),
                        QString::number(LockWaitSeconds)));
}

void PgConnection::BeginRead() {
    const Result begun =
        Begin("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; SET LOCAL lock_timeout = '" +
                  QByteArray::number(ReadLockWaitSeconds) + "s'",
              ReadLockWaitSeconds);
    Check(begun.get());
}

void PgConnection::Commit() {
    const bool spoiled = PQtransactionStatus(m_conn.get()) == PQTRANS_INERROR;
    Result result;
    try {
        result = Run("COMMIT");
    } catch (const DbError&) {
        // A COMMIT the server refused ended the transaction; one that was
        // lost leaves it to be rolled back.
        if (PQstatus(m_conn.get()) == CONNECTION_OK &&
            PQtransactionStatus(m_conn.get()) == PQTRANS_IDLE)
            EndTransaction();
        throw;
    }
    EndTransaction();
    // The server answers COMMIT of a spoiled transaction by rolling it back.
    if (spoiled || qstrcmp(PQcmdStatus(result.get()), "ROLLBACK") == 0) {
        throw DbError(DbError::Abort,
                      QStringLiteral("the server rolled the transaction back instead of "
                                     "committing it."));
    }
}

void PgConnection::Rollback() {
    // Ended here whatever the server says: a lost connection may be made again now.
    EndTransaction();
    const PGTransactionStatusType status = PQtransactionStatus(m_conn.get());
    if (status == PQTRANS_INTRANS || status == PQTRANS_INERROR) Run("ROLLBACK");
}

bool PgConnection::InTransaction() const {
    if (PQstatus(m_conn.get()) != CONNECTION_OK) return m_transactionOpen;
    const PGTransactionStatusType status = PQtransactionStatus(m_conn.get());
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

void PgConnection::Savepoint() { Run("SAVEPOINT tw_step"); }

void PgConnection::ReleaseSavepoint() { Run("RELEASE SAVEPOINT tw_step"); }

void PgConnection::RollbackToSavepoint() { Run("ROLLBACK TO SAVEPOINT tw_step"); }

bool PgConnection::IsRowid(const QString&, const QString& column) const {
    return column == u"rowid";
}

QString PgConnection::InsertTail() const { return QStringLiteral(" RETURNING rowid"); }

qint64 PgConnection::StepInsert(DbStatement& insert) {
    if (!insert.Step()) throw DbError(DbError::Failed, QStringLiteral("no row was added"));
    return insert.ColumnInt64(0);
}

QString PgConnection::CaseBlindCandidates(const QString& quotedColumn) const {
    // Byte order of UTF-8 and lower() under "C" fold A to Z only, as the file
    // engine's NOCASE does, so the same range finds the same candidates.
    return QStringLiteral(
               "lower(%1 Collate \"C\") Between lower(Cast(?2 As text) Collate \"C\")"
               " And lower(Cast(?3 As text) Collate \"C\")")
        .arg(quotedColumn);
}

QString PgConnection::CaseBlindPartCandidates(const QString& quotedColumn) const {
    // Under "C" lower() folds A to Z and nothing else; a locale's lower() may
    // turn an ASCII letter into another ("I" into a dotless i in Turkish).
    return QStringLiteral("lower(%1 Collate \"C\") Like Cast(?1 As text) Collate \"C\" Escape '!'")
        .arg(quotedColumn);
}

void PgConnection::CreateLookupIndex(const QString& name, const QString& table,
                                     const QString& column) {
    // Asked first: CREATE INDEX locks the table even when the index is there.
    const Result found = Run("SELECT to_regclass($1)", {name.toUtf8()});
    if (!PQgetisnull(found.get(), 0, 0)) return;
    Exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (lower(%3 Collate \"C\"))")
             .arg(name, table, column));
}

QStringList PgConnection::StoredCode() {
    // The tables the library's statements reach, in whichever schemas the
    // search_path finds them.
    const Result found =
        Run("WITH used AS (SELECT to_regclass(t) AS oid FROM unnest($1::text[]) t)"
            " SELECT t.tgname, c.relname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid"
            " WHERE NOT t.tgisinternal AND t.tgrelid IN (SELECT oid FROM used)"
            " UNION ALL SELECT r.rulename, c.relname FROM pg_rewrite r"
            " JOIN pg_class c ON c.oid = r.ev_class"
            " WHERE r.rulename <> '_RETURN' AND r.ev_class IN (SELECT oid FROM used) ORDER BY 1",
            {PgValues::TextArray(QuotedLibraryTables())});
    QStringList named;
    for (int row = 0; row < PQntuples(found.get()); ++row) {
        named.append(QStringLiteral("\"%1\" on \"%2\"")
                         .arg(QString::fromUtf8(PQgetvalue(found.get(), row, 0)),
                              QString::fromUtf8(PQgetvalue(found.get(), row, 1))));
    }
    return named;
}

QString PgConnection::AdminTool() const { return QStringLiteral("psql (DROP TRIGGER, DROP RULE)"); }

QString PgConnection::Where() const { return m_where; }

QString PgConnection::TableName(unsigned int table) const {
    auto known = m_tables.constFind(table);
    if (known != m_tables.constEnd()) return *known;
    QString name;
    if (table != InvalidOid) {
        const Result found =
            Run("SELECT relname FROM pg_class WHERE oid = $1", {QByteArray::number(table)});
        if (PQntuples(found.get()) == 1) name = QString::fromUtf8(PQgetvalue(found.get(), 0, 0));
    }
    m_tables.insert(table, name);
    return name;
}

QString PgConnection::ColumnName(unsigned int table, int column) const {
    const QPair<unsigned int, int> key(table, column);
    auto known = m_columns.constFind(key);
    if (known != m_columns.constEnd()) return *known;
    QString name;
    if (table != InvalidOid && column > 0) {
        const Result found =
            Run("SELECT attname FROM pg_attribute WHERE attrelid = $1 AND attnum = $2",
                {QByteArray::number(table), QByteArray::number(column)});
        if (PQntuples(found.get()) == 1) name = QString::fromUtf8(PQgetvalue(found.get(), 0, 0));
    }
    m_columns.insert(key, name);
    return name;
}

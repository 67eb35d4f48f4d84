// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/PgConnection.h"

#include "library/engine/LibrarySchema.h"
#include "library/engine/PgErrorText.h"
#include "library/engine/PgLockReport.h"
#include "library/engine/PgStatement.h"
#include "library/engine/PgValues.h"
#include "library/engine/ServerAddress.h"
#include "library/engine/ServerRights.h"
#include "model/SearchFold.h"
#include "model/WorkReport.h"

#include <libpq-fe.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QThread>

#include <poll.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <map>

namespace {

// The table whose lock writers take turns by. Not SpellCasters: a lock on it
// from elsewhere must still stop an import part way.
const QString WriterTable = LibrarySchema::Of(LibrarySchema::SchoolNames).name;

void DiscardNotice(void*, const char*) {}

int WriteLockWaitGiven() {
    bool given = false;
    const int wait = qEnvironmentVariableIntValue("TW_PG_LOCK_WAIT_SECONDS", &given);
    return given && wait > 0 ? wait : PgConnection::LockWaitSeconds;
}

// The characters, in order, as the ranges of a bracket expression: listed one
// by one they would make the index's expression too large to store.
QString Ranges(const QString& characters) {
    QString ranges;
    for (qsizetype i = 0; i < characters.size();) {
        qsizetype last = i;
        while (last + 1 < characters.size() &&
               characters[last + 1].unicode() == characters[last].unicode() + 1)
            ++last;
        ranges += characters[i];
        if (last > i) ranges += u'-' + QString(characters[last]);
        i = last + 1;
    }
    return ranges;
}

// The fold by translate() alone, for a database whose text is not UTF-8,
// where normalize() is refused. translate() looks each character up in its
// whole list, so the list is in two parts, each asked for only by a text
// that holds a character beyond ASCII, or beyond the Latin letters of
// Western and Central Europe: a text of those letters alone pays for their
// short list. %1 stands for the text, %2 for its lower().
const QString& TranslatedFold() {
    static const QString folds = [] {
        struct Part {
            QString from;
            QString to;
            QString dropped;  // combining marks, in order: removed
            QString folded = QStringLiteral("%1");
        };
        Part latin;
        Part rest;
        for (const auto& [c, fold] : SearchFold::AsciiFolds()) {
            Part& part = c < 0x180 ? latin : rest;
            if (fold.size() == 1) {
                part.from += QChar(c);
                part.to += fold;
            } else if (fold.isEmpty()) {
                part.dropped += QChar(c);
            } else {
                part.folded = QStringLiteral("replace(%1, '%2', '%3')")
                                  .arg(part.folded, QString(QChar(c)), fold);
            }
        }
        const auto marksRemoved = [](const Part& part, const QString& text) {
            if (part.dropped.isEmpty()) return text;
            return QStringLiteral("regexp_replace(%1, '[%2]', '', 'g')")
                .arg(text, Ranges(part.dropped));
        };
        const auto mapped = [&marksRemoved](const Part& part, const QString& text) {
            return QStringLiteral("translate(%1, '%2', '%3')")
                .arg(marksRemoved(part, QString(part.folded).replace(QStringLiteral("%1"), text)),
                     part.from, part.to);
        };
        const QString lowered = QStringLiteral("%2");
        const QString beyondLatin =
            QStringLiteral("(Case When %1 ~ '[^\\x01-\\u017f]' Then %3 Else %2 End)")
                .arg(QStringLiteral("%1"), lowered, mapped(rest, lowered));
        return QStringLiteral("(Case When %1 ~ '[^\\x01-\\x7f]' Then %3 Else %2 End)")
            .arg(QStringLiteral("%1"), lowered, mapped(latin, beyondLatin));
    }();
    return folds;
}

// The fold by canonical decomposition, as the program takes a character
// apart: normalize() splits a letter from its accents and one
// regexp_replace() drops the marks. translate() looks each character of the
// text up in its whole list, even a short one, so it and replace() are asked
// only of a text holding one of the few letters that keep a mark inside them
// or fold beyond their decomposition. %1 stands for the text.
const QString& NormalizedFold() {
    static const QString fold = [] {
        QString dropped;  // in order
        for (const auto& [c, folded] : SearchFold::AsciiFolds()) {
            if (folded.isEmpty()) dropped += QChar(c);
        }
        // What decomposition leaves of the characters folding to ASCII that
        // the program still folds on, by the program's own fold of it, and
        // the characters leaving it.
        std::map<char16_t, QString> left;
        QString leaving;  // in order
        for (const auto& [c, folded] : SearchFold::AsciiFolds()) {
            for (const QChar part : QString(QChar(c)).normalized(QString::NormalizationForm_D)) {
                if (part.unicode() < 0x80 || dropped.contains(part)) continue;
                const QString own = SearchFold::Folded(QStringView(&part, 1));
                if (own == part) continue;
                left.emplace(part.unicode(), own);
                if (!leaving.endsWith(QChar(c))) leaving += QChar(c);
            }
        }
        const QString plain = QStringLiteral(
                                  "lower(regexp_replace(normalize(%1, NFD), '[%2]', '', 'g') "
                                  "Collate \"C\")")
                                  .arg(QStringLiteral("%1"), Ranges(dropped));
        QString from;
        QString to;
        for (const auto& [c, own] : left) {
            if (own.size() == 1) {
                from += QChar(c);
                to += own;
            }
        }
        QString mapped = QStringLiteral("translate(%1, '%2', '%3')").arg(plain, from, to);
        for (const auto& [c, own] : left) {
            if (own.size() != 1) {
                mapped =
                    QStringLiteral("replace(%1, '%2', '%3')").arg(mapped, QString(QChar(c)), own);
            }
        }
        return QStringLiteral(
                   "(Case When %1 !~ '[^\\x01-\\x7f]' Then lower(%1 Collate \"C\") "
                   "When %1 ~ '[%2]' Then %3 Else %4 End)")
            .arg(QStringLiteral("%1"), Ranges(leaving), mapped, plain);
    }();
    return fold;
}

}  // namespace

QStringList PgConnection::QuotedLibraryTables() const {
    QStringList tables;
    for (const LibrarySchema::Table& table : LibrarySchema::Tables())
        tables.append(table.Quoted(*this));
    return tables;
}

QByteArray PgConnection::PinSearchPath() const {
    return "SET search_path = pg_catalog, " + Quote(m_schema).toUtf8();
}

void PgConnection::Finish::operator()(pg_conn* conn) const noexcept { PQfinish(conn); }

void PgConnection::ResultDeleter::operator()(pg_result* result) const noexcept { PQclear(result); }

PgConnection::PgConnection(const QString& uri) : PgConnection(uri, false) {}

PgConnection::PgConnection(const QString& uri, bool beside)
    : m_uri(uri),
      m_beside(beside),
      m_where(ServerAddress::WithoutPassword(uri)),
      m_deadline(m_where),
      m_writeLockWait(WriteLockWaitGiven()) {
    const QByteArray dbname = uri.toUtf8();
    // libpq's shortest connect_timeout for a session beside another.
    const QByteArray connectSeconds = QByteArray::number(beside ? 2 : ConnectSeconds);
    const QByteArray idle = QByteArray::number(KeepaliveIdleSeconds);
    const QByteArray interval = QByteArray::number(KeepaliveIntervalSeconds);
    const QByteArray probes = QByteArray::number(KeepaliveProbes);
    const QByteArray options = StartupOptions(uri);
    // The URI's own settings win over the defaults before it; the encoding
    // and the server settings after it are the ones this program needs, the
    // URI's options kept within them.
    const std::array<const char*, 11> keys = {"connect_timeout",  "keepalives",
                                              "keepalives_idle",  "keepalives_interval",
                                              "keepalives_count", "application_name",
                                              "dbname",           "client_encoding",
                                              "options",          nullptr};
    const std::array<const char*, 11> values = {
        connectSeconds.constData(), "1",         idle.constData(),   interval.constData(),
        probes.constData(),         "tw-viewer", dbname.constData(), "UTF8",
        options.constData(),        nullptr};
    m_conn.reset(PQconnectdbParams(keys.data(), values.data(), 1));
    if (!m_conn) throw DbError(DbError::CannotOpen, QStringLiteral("out of memory"));
    if (PQstatus(m_conn.get()) != CONNECTION_OK) {
        throw PgErrorText::ConnectFailure(m_where, PQerrorMessage(m_conn.get()));
    }
    // The server's notices (an index already there, say) are not the user's
    // business, and libpq would print them on stderr.
    PQsetNoticeProcessor(m_conn.get(), DiscardNotice, nullptr);
    StartSession();
}

QByteArray PgConnection::StartupOptions(const QString& uri) {
    QByteArray given;
    char* problem = nullptr;
    if (PQconninfoOption* parsed = PQconninfoParse(uri.toUtf8().constData(), &problem)) {
        for (const PQconninfoOption* option = parsed; option->keyword; ++option) {
            if (option->val && qstrcmp(option->keyword, "options") == 0) given = option->val;
        }
        PQconninfoFree(parsed);
    }
    PQfreemem(problem);
    // libpq reads PGOPTIONS only when no options are given, as they are here.
    if (given.isNull()) given = qgetenv("PGOPTIONS");
    const auto setting = [](const char* name, const QByteArray& value) {
        return QByteArray(" -c ") + name + '=' + value;
    };
    // Outside a writer's transaction nothing waits long for a table lock.
    QByteArray options =
        given.trimmed() + setting("lock_timeout", QByteArray::number(ReadLockWaitSeconds) + "s") +
        setting("tcp_keepalives_idle", QByteArray::number(KeepaliveIdleSeconds)) +
        setting("tcp_keepalives_interval", QByteArray::number(KeepaliveIntervalSeconds)) +
        setting("tcp_keepalives_count", QByteArray::number(KeepaliveProbes)) +
        setting("tcp_user_timeout", QByteArray::number(UnacknowledgedSeconds * 1000)) +
        setting("idle_in_transaction_session_timeout",
                QByteArray::number(IdleInTransactionSeconds) + "s");
    return options.trimmed();
}

std::unique_ptr<PgConnection> PgConnection::Beside() const {
    try {
        return std::unique_ptr<PgConnection>(new PgConnection(m_uri, true));
    } catch (const DbError&) {
        return nullptr;
    }
}

void PgConnection::AnnounceWait() const {
    const std::unique_ptr<PgConnection> side = Beside();
    if (!side) return;
    const std::vector<PgLockReport::Holder> holders =
        PgLockReport::Blockers(*side, PQbackendPID(m_conn.get()), QuotedLibraryTables());
    // Silent for another reason than a lock: a long statement, say.
    if (holders.empty()) return;
    WorkReport::Notice(PgLockReport::WaitNotice(m_where, holders, m_lockWait));
}

QString PgConnection::WriteBlockedMessage() const {
    std::vector<PgLockReport::Holder> holders;
    if (const std::unique_ptr<PgConnection> side = Beside()) {
        holders =
            PgLockReport::Holders(*side, QuotedLibraryTables(), PgLockReport::RowWriterConflicts(),
                                  false, PQbackendPID(m_conn.get()));
    }
    return PgLockReport::WriteBlocked(m_where, holders, m_lockWait);
}

PgConnection::~PgConnection() {
    m_closing = true;
    DropPrepared();
}

void PgConnection::StartSession() const {
    // Calls wait on the socket themselves; libpq must never block in a send.
    PQsetnonblocking(m_conn.get(), 1);
    EndTransaction();
    // A session made again keeps to the library's schema.
    if (!m_schema.isEmpty()) Run(PinSearchPath());
}

void PgConnection::Raise(const pg_result* result) const { throw Failure(result); }

DbError PgConnection::Failure(const pg_result* result) const {
    if (PQstatus(m_conn.get()) != CONNECTION_OK)
        return DbError(DbError::IoError, PgErrorText::Lost(m_where, PQerrorMessage(m_conn.get())))
            .Ending();
    if (!result)
        return DbError(DbError::Failed, PgErrorText::OneLine(PQerrorMessage(m_conn.get())));
    const QByteArray state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    QString message = PgErrorText::Primary(result);
    if (state == "42501")
        message = ServerRights::Denied(message, m_where, QString::fromUtf8(PQuser(m_conn.get())),
                                       (m_writing && InTransaction()) || m_beginningWrite);
    if (state == "55P03") message = LockWaitMessage();
    const DbError failure(PgErrorText::CodeOf(state), message, PgErrorText::Retryable(state));
    return PgErrorText::EndsWork(state) ? failure.Ending() : failure;
}

QString PgConnection::LockWaitMessage() const {
    const int waited = m_lockWait;
    if (m_writing) return WriteBlockedMessage();
    // A read keeps nothing: it ends here, so that the server can be asked
    // who holds the lock.
    if (InTransaction()) {
        m_transactionOpen = false;
        try {
            Run("ROLLBACK");
        } catch (const DbError&) {
        }
    }
    return PgLockReport::ReadBlocked(
        m_where,
        PgLockReport::Holders(*this, QuotedLibraryTables(), PgLockReport::ReaderConflicts(), false),
        waited);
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
                      PgErrorText::Unreachable(m_where, PQerrorMessage(m_conn.get())))
            .Ending();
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
    // A writer waiting for a lock says so; a read gives up soon and says so then.
    if (m_writing && !m_beside) {
        m_deadline.Await(m_conn.get(), m_lockWait, m_writing, [this] { AnnounceWait(); });
    } else {
        m_deadline.Await(m_conn.get(), m_lockWait, m_writing);
    }
    return Result(PQgetResult(m_conn.get()));
}

PgConnection::Result PgConnection::Run(const QByteArray& sql,
                                       const QList<QByteArray>& values) const {
    Result result = Ask(sql, values);
    Check(result.get());
    return result;
}

PgConnection::Result PgConnection::Ask(const QByteArray& sql,
                                       const QList<QByteArray>& values) const {
    const PgValues sent(values);
    Result result = Call([&](PGconn* conn) {
        return values.isEmpty() ? PQsendQuery(conn, sql.constData())
                                : PQsendQueryParams(conn, sql.constData(), sent.Count(), nullptr,
                                                    sent.Values(), sent.Lengths(), nullptr, 0);
    });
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
    m_schema = schema;
    m_writerTable = LibrarySchema::Qualified(*this, WriterTable);
    // A session made again later pins it as it starts (StartSession).
    Run(PinSearchPath());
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

void PgConnection::BeginWrite() {
    // A login refused the writers' lock is told that it may not import.
    m_beginningWrite = true;
    const auto begun = qScopeGuard([this] { m_beginningWrite = false; });
    const QByteArray table = m_writerTable.isEmpty() ? QByteArray()
                                                     : "; LOCK TABLE " + m_writerTable.toUtf8() +
                                                           " IN SHARE ROW EXCLUSIVE MODE";
    const QByteArray claim = "; " + PgLockReport::AdvisoryClaim(*this, m_writerTable);
    const QStringList tables = m_writerTable.isEmpty() ? QStringList() : QStringList{m_writerTable};
    // The table lock is taken before any statement reads: under READ
    // COMMITTED each later statement sees what the writer before this one
    // committed. Only a login that may write can take it. The advisory lock
    // older programs take turns by is only ever tried, never waited for inside
    // the server, so that a login that may merely read cannot hold the
    // imports up by taking it; a holder that may write is an older program's
    // import, waited for here in short turns without holding the table lock.
    // The first attempt does not wait at all, so that a writer that has to
    // wait can say so at once.
    std::vector<PgLockReport::Holder> before;
    QDeadlineTimer patience{std::chrono::seconds(m_writeLockWait)};
    for (bool first = true;; first = false) {
        const qint64 left = (patience.remainingTime() + 999) / 1000;
        const int wait = first ? m_writeLockWait : int(std::max<qint64>(1, left));
        const Result tried =
            Begin("BEGIN ISOLATION LEVEL READ COMMITTED; SET LOCAL lock_timeout = '" +
                      QByteArray::number(wait) + "s'" + table +
                      (first && !table.isEmpty() ? " NOWAIT" : "") + claim,
                  wait);
        const bool locked = PQresultStatus(tried.get()) == PGRES_TUPLES_OK;
        if (locked) {
            if (qstrcmp(PQgetvalue(tried.get(), 0, 0), "older") != 0) {
                m_writing = true;
                return;
            }
            Rollback();
        }
        if (first) {
            before = PgLockReport::Holders(*this, tables, PgLockReport::WriterConflicts(), true);
            WorkReport::Notice(PgLockReport::WaitNotice(m_where, before, m_writeLockWait));
            patience.setRemainingTime(std::chrono::seconds(m_writeLockWait));
            continue;
        }
        if (!locked || patience.hasExpired()) break;
        QThread::msleep(OlderImportTurnMs);
    }
    std::vector<PgLockReport::Holder> after =
        PgLockReport::Holders(*this, tables, PgLockReport::WriterConflicts(), true);
    if (after.empty()) after = before;
    throw DbError(DbError::Busy, PgLockReport::WriterGaveUp(m_where, after, m_writeLockWait));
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

QString PgConnection::AccentBlindFold(const QString& expression, bool utf8) {
    // Under "C" lower() folds A to Z and nothing else; a locale's lower() may
    // turn an ASCII letter into another ("I" into a dotless i in Turkish).
    // The letters outside ASCII that fold to ASCII are mapped by built-in
    // functions, as unaccent would need rights a library's owner may lack.
    if (utf8) return QString(NormalizedFold()).replace(QStringLiteral("%1"), expression);
    QString folded = TranslatedFold();
    return folded.replace(QStringLiteral("%2"), QStringLiteral("lower(%1 Collate \"C\")"))
        .replace(QStringLiteral("%1"), expression);
}

bool PgConnection::Utf8() const {
    const char* encoding = PQparameterStatus(m_conn.get(), "server_encoding");
    return encoding && qstrcmp(encoding, "UTF8") == 0;
}

QString PgConnection::AccentBlindPartCandidates(const QString& quotedColumn) const {
    return QStringLiteral("%1 Like Cast(?1 As text) Collate \"C\" Escape '!'")
        .arg(AccentBlindFold(quotedColumn, Utf8()));
}

QString PgConnection::CaseBlindMatches(const QString& quotedTable, const QString& quotedColumn,
                                       const QString& keys) const {
    // Each key's range of index entries as LookupIndex::Values makes it, here
    // on the server: the key itself when it is all ASCII (as many bytes as
    // characters), else from its leading ASCII part followed by U+0080 up to
    // that part followed by U+10FFFF for each remaining character. Each range
    // is the index's own scan (OFFSET 0 keeps the planner from comparing every
    // row with every key); a row in several ranges comes once.
    const QString ascii = QStringLiteral("octet_length(k.key) = char_length(k.key)");
    const QString prefix = QStringLiteral("substring(k.key From '^[\\x01-\\x7f]*')");
    return QStringLiteral(
               "rowid In (Select c.rowid From (%1) As k(key) Cross Join Lateral (Select u.rowid"
               " From %2 u Where lower(u.%3 Collate \"C\") Between"
               " lower((Case When %4 Then k.key Else %5 || chr(128) End) Collate \"C\") And"
               " lower((Case When %4 Then k.key Else %5 || repeat(chr(1114111),"
               " char_length(k.key) - char_length(%5)) End) Collate \"C\") Offset 0) As c)")
        .arg(keys, quotedTable, quotedColumn, ascii, prefix);
}

QString PgConnection::ListedKeys() const {
    return QStringLiteral("Select unnest(Cast(?1 As text[]))");
}

QString PgConnection::KeyList(const QStringList& keys) const {
    return QString::fromUtf8(PgValues::TextArray(keys));
}

void PgConnection::CreateLookupIndex(const QString& name, const QString& table,
                                     const QString& column, bool unique) {
    // Asked for by name beforehand (IndexStates): CREATE INDEX locks the table
    // even when the index is there. Made beside its table, where only one
    // counts.
    Exec(QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (lower(%4 Collate \"C\"))")
             .arg(unique ? QStringLiteral("UNIQUE ") : QString(), Quote(name), table, column));
}

std::vector<DbConnection::IndexState> PgConnection::IndexStates(const QStringList& names) {
    QStringList qualified;
    for (const QString& name : names) qualified.append(LibrarySchema::Qualified(*this, name));
    const Result found =
        Run("SELECT (SELECT i.indisunique FROM pg_index i WHERE i.indexrelid = to_regclass(t.n))"
            " FROM unnest($1::text[]) WITH ORDINALITY AS t(n, o) ORDER BY t.o",
            {PgValues::TextArray(qualified)});
    std::vector<IndexState> states;
    for (int row = 0; row < PQntuples(found.get()); ++row) {
        states.push_back(PQgetisnull(found.get(), row, 0)                     ? IndexState::Missing
                         : qstrcmp(PQgetvalue(found.get(), row, 0), "t") == 0 ? IndexState::Unique
                                                                              : IndexState::Plain);
    }
    return states;
}

QString PgConnection::OtherIndexMaker() {
    const QString spells = LibrarySchema::Of(LibrarySchema::Spells).Quoted(*this);
    const Result found =
        Run("SELECT pg_get_userbyid(c.relowner) FROM pg_class c WHERE c.oid = to_regclass($1)"
            " AND NOT pg_has_role(c.relowner, 'USAGE')",
            {spells.toUtf8()});
    return PQntuples(found.get()) > 0 ? QString::fromUtf8(PQgetvalue(found.get(), 0, 0))
                                      : QString();
}

QStringList PgConnection::StoredCode() {
    // The tables the library's statements reach, in its schema.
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

QStringList PgConnection::StorageProblems() { return {}; }

QString PgConnection::SchemaOf(const QString& table) {
    // Resolved through the search_path the login starts with, not the one
    // pinned to the library's schema: where the name leads anyone else.
    const bool nested = InTransaction();
    Run(nested ? "SAVEPOINT tw_schema_of" : "BEGIN READ ONLY");
    const auto restored = qScopeGuard([&] {
        try {
            Run(nested ? "ROLLBACK TO SAVEPOINT tw_schema_of" : "ROLLBACK");
        } catch (const DbError&) {
        }
    });
    Run("SET LOCAL search_path TO DEFAULT");
    const Result found =
        Run("SELECT n.nspname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
            " WHERE c.oid = to_regclass($1)",
            {PgValues::Text(Quote(table))});
    return PQntuples(found.get()) > 0 ? QString::fromUtf8(PQgetvalue(found.get(), 0, 0))
                                      : QString();
}

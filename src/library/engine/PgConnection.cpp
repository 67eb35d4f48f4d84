// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/PgConnection.h"

#include "library/engine/PgStatement.h"
#include "library/engine/ServerAddress.h"
#include "library/engine/ServerRights.h"

#include <libpq-fe.h>

#include <QByteArray>

#include <array>

namespace {

// The key of the lock that writers of one library take turns by; advisory
// locks belong to their database, so one number serves every library.
constexpr const char* WriterLockKey = "7270385140551716181";

// The tables whose stored code the program refuses to write under.
constexpr const char* LibraryTables =
    "'Sphere Names', 'Spells', 'SpellandSphere', 'SpellCasters', 'Spellbook'";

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

}  // namespace

void PgConnection::Finish::operator()(pg_conn* conn) const noexcept { PQfinish(conn); }

void PgConnection::ResultDeleter::operator()(pg_result* result) const noexcept { PQclear(result); }

PgConnection::PgConnection(const QString& uri) : m_where(ServerAddress::WithoutPassword(uri)) {
    const QByteArray dbname = uri.toUtf8();
    // The URI's own settings win over the defaults before it; the encoding
    // after it is the one this program speaks.
    const std::array<const char*, 9> keys = {
        "connect_timeout",  "keepalives_idle", "keepalives_interval", "keepalives_count",
        "application_name", "dbname",          "client_encoding",     nullptr};
    const std::array<const char*, 9> values = {
        "10", "30", "10", "3", "tw-viewer", dbname.constData(), "UTF8", nullptr};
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
}

PgConnection::~PgConnection() {
    m_closing = true;
    DropPrepared();
}

void PgConnection::Raise(const pg_result* result) const {
    if (PQstatus(m_conn.get()) != CONNECTION_OK) {
        throw DbError(DbError::IoError,
                      QStringLiteral("The connection to the spell library at %1 was lost (%2).")
                          .arg(m_where, FirstLine(PQerrorMessage(m_conn.get()))));
    }
    if (!result) throw DbError(DbError::Failed, OneLine(PQerrorMessage(m_conn.get())));
    const QByteArray state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    QString message = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
    if (message.isEmpty()) message = OneLine(PQresultErrorMessage(result));
    if (state == "42501")
        message = ServerRights::Denied(message, m_where, QString::fromUtf8(PQuser(m_conn.get())),
                                       m_writing && InTransaction());
    if (state == "55P03") {
        message = QStringLiteral(
                      "The spell library at %1 is in use: another import held it for %2 "
                      "seconds. Try again when it has finished.")
                      .arg(m_where)
                      .arg(LockWaitSeconds);
    }
    throw DbError(CodeOf(state), message, state == "40001" || state == "40P01");
}

void PgConnection::Check(const pg_result* result) const {
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    Raise(result);
}

PgConnection::Result PgConnection::Run(const QByteArray& sql,
                                       const QList<QByteArray>& values) const {
    std::vector<const char*> pointers;
    std::vector<int> lengths;
    for (const QByteArray& value : values) {
        pointers.push_back(value.isNull() ? nullptr : value.constData());
        lengths.push_back(int(value.size()));
    }
    Result result(values.isEmpty()
                      ? PQexec(m_conn.get(), sql.constData())
                      : PQexecParams(m_conn.get(), sql.constData(), int(values.size()), nullptr,
                                     pointers.data(), lengths.data(), nullptr, 0));
    Check(result.get());
    return result;
}

void PgConnection::Exec(const QString& sql) { Run(sql.toUtf8()); }

std::unique_ptr<DbStatement> PgConnection::Prepare(const QString& sql) {
    return std::make_unique<PgStatement>(*this, sql);
}

QByteArray PgConnection::NextStatementName() { return "tw_" + QByteArray::number(++m_statements); }

void PgConnection::BeginWrite() {
    m_writing = true;
    Run("BEGIN ISOLATION LEVEL READ COMMITTED");
    try {
        Run(QByteArray("SET LOCAL lock_timeout = '") + QByteArray::number(LockWaitSeconds) + "s'");
        // Taken before any statement reads: under READ COMMITTED each later
        // statement sees what the writer before this one committed.
        Run(QByteArray("SELECT pg_advisory_xact_lock(") + WriterLockKey + ")");
    } catch (...) {
        Rollback();
        throw;
    }
}

void PgConnection::BeginRead() {
    m_writing = false;
    Run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
}

void PgConnection::Commit() {
    const bool spoiled = PQtransactionStatus(m_conn.get()) == PQTRANS_INERROR;
    const Result result = Run("COMMIT");
    // The server answers COMMIT of a spoiled transaction by rolling it back.
    if (spoiled || qstrcmp(PQcmdStatus(result.get()), "ROLLBACK") == 0) {
        throw DbError(DbError::Abort,
                      QStringLiteral("the server rolled the transaction back instead of "
                                     "committing it."));
    }
}

void PgConnection::Rollback() {
    const PGTransactionStatusType status = PQtransactionStatus(m_conn.get());
    if (status == PQTRANS_INTRANS || status == PQTRANS_INERROR) Run("ROLLBACK");
}

bool PgConnection::InTransaction() const {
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

void PgConnection::CreateLookupIndex(const QString& name, const QString& table,
                                     const QString& column) {
    // Asked first: CREATE INDEX locks the table even when the index is there.
    const Result found = Run("SELECT to_regclass($1)", {name.toUtf8()});
    if (!PQgetisnull(found.get(), 0, 0)) return;
    Exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (lower(%3 Collate \"C\"))")
             .arg(name, table, column));
}

QStringList PgConnection::StoredCode() {
    const Result found = Run(
        QByteArray("SELECT t.tgname, c.relname FROM pg_trigger t"
                   " JOIN pg_class c ON c.oid = t.tgrelid"
                   " WHERE NOT t.tgisinternal AND c.relnamespace = current_schema()::regnamespace"
                   " AND c.relname IN (") +
        LibraryTables +
        ") UNION ALL SELECT rulename, tablename FROM pg_rules"
        " WHERE schemaname = current_schema() AND tablename IN (" +
        LibraryTables + ") ORDER BY 1");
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/SqlCipherConnection.h"

#include "library/engine/CaseBlindCollation.h"
#include "library/engine/SqlCipherStatement.h"
#include "library/engine/TextIndex.h"
#include "model/SearchFold.h"

// The key functions are declared only for codec builds.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <QByteArray>
#include <QDir>

#include <algorithm>
#include <new>

namespace {

QString BusyMessage() {
    return QStringLiteral(
               "The spell library is in use by another program: it stayed locked for %1 "
               "seconds. Try again when the other program has finished.")
        .arg(SqlCipherConnection::BusyTimeoutMs / 1000);
}

int Collate(void*, int aSize, const void* a, int bSize, const void* b) {
    return CaseBlindCollation::CompareUtf8(static_cast<const char*>(a), aSize,
                                           static_cast<const char*>(b), bSize);
}

// A text folded as SearchFold folds it; NULL stays NULL.
void Fold(sqlite3_context* context, int, sqlite3_value** values) {
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const int size = sqlite3_value_bytes(values[0]);
    if (!text) {
        sqlite3_result_error_nomem(context);
        return;
    }
    try {
        const QByteArray folded = SearchFold::Folded(QString::fromUtf8(text, size)).toUtf8();
        sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    }
}

// Savepoints nest by name; one name serves every level. The statements are
// prepared once: an import takes a savepoint for every spell.
const QString SavepointSql = QStringLiteral("SAVEPOINT tw_step");
const QString ReleaseSql = QStringLiteral("RELEASE tw_step");
const QString RollBackToSql = QStringLiteral("ROLLBACK TO tw_step");

}  // namespace

void SqlCipherConnection::Closer::operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }

SqlCipherConnection::SqlCipherConnection(const QString& path, Mode mode) : m_path(path) {
    sqlite3* db = nullptr;
    const QByteArray name = mode == Mode::InMemory ? QByteArray(":memory:") : path.toUtf8();
    // No SQLITE_OPEN_CREATE: opening never makes a file that is not there.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    const int code = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    m_db.reset(db);  // closed even when the open failed
    if (!db) throw DbError(SQLITE_NOMEM, QStringLiteral("out of memory"));
    Check(code);
    sqlite3_extended_result_codes(db, 0);
    // The library's comparison, named in statements, on every connection.
    Check(sqlite3_create_collation_v2(db, CaseBlindCollation::Name, SQLITE_UTF8, nullptr, Collate,
                                      nullptr));
    // Finding by a part of a text, as the program finds; never stored in the
    // file, so other tools still read and write it.
    Check(sqlite3_create_function_v2(db, FoldFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                     nullptr, Fold, nullptr, nullptr, nullptr));
}

SqlCipherConnection::~SqlCipherConnection() {
    DropPrepared();  // finalized before the handle closes
}

std::unique_ptr<DbStatement> SqlCipherConnection::Prepare(const QString& sql) {
    return std::make_unique<SqlCipherStatement>(*this, sql);
}

void SqlCipherConnection::Key(const QString& password) {
    QByteArray key = password.toUtf8();
    const int code = sqlite3_key(m_db.get(), key.constData(), static_cast<int>(key.size()));
    std::fill(key.begin(), key.end(), '\0');
    Check(code);
}

void SqlCipherConnection::Exec(const QString& sql) {
    char* message = nullptr;
    const int code = sqlite3_exec(m_db.get(), sql.toUtf8().constData(), nullptr, nullptr, &message);
    sqlite3_free(message);
    Check(code);
}

void SqlCipherConnection::Run(const QString& sql) {
    DbStatement& statement = Prepared(sql);
    statement.Step();
    statement.Reset();
}

void SqlCipherConnection::WaitWhenBusy() { Check(sqlite3_busy_timeout(m_db.get(), BusyTimeoutMs)); }

void SqlCipherConnection::BeginWrite() { Exec(QStringLiteral("BEGIN IMMEDIATE")); }

void SqlCipherConnection::BeginRead() { Exec(QStringLiteral("BEGIN")); }

void SqlCipherConnection::Commit() { Exec(QStringLiteral("COMMIT")); }

void SqlCipherConnection::Rollback() {
    if (InTransaction()) Exec(QStringLiteral("ROLLBACK"));
}

bool SqlCipherConnection::InTransaction() const { return sqlite3_get_autocommit(m_db.get()) == 0; }

void SqlCipherConnection::Savepoint() { Run(SavepointSql); }

void SqlCipherConnection::ReleaseSavepoint() { Run(ReleaseSql); }

void SqlCipherConnection::RollbackToSavepoint() { Run(RollBackToSql); }

bool SqlCipherConnection::IsRowid(const QString& table, const QString& column) const {
    if (column.compare(u"rowid", Qt::CaseInsensitive) == 0) return true;
    const char* type = nullptr;
    int primaryKey = 0;
    const int code = sqlite3_table_column_metadata(m_db.get(), nullptr, table.toUtf8().constData(),
                                                   column.toUtf8().constData(), &type, nullptr,
                                                   nullptr, &primaryKey, nullptr);
    return code == SQLITE_OK && primaryKey && type && qstricmp(type, "INTEGER") == 0;
}

qint64 SqlCipherConnection::StepInsert(DbStatement& insert) {
    insert.Step();
    return sqlite3_last_insert_rowid(m_db.get());
}

QString SqlCipherConnection::CaseBlindCandidates(const QString& quotedColumn) const {
    // The engine's NOCASE folds A to Z only, as the stored index does; the
    // library's comparison then settles it inside the statement already.
    return QStringLiteral("%1 Collate NOCASE Between ?2 And ?3 And %1 = ?1 Collate %2")
        .arg(quotedColumn, QString::fromLatin1(CaseBlindCollation::Name));
}

QString SqlCipherConnection::AccentBlindPartCandidates(const QString& quotedColumn) const {
    // The engine is built without ICU; the program's own fold is registered
    // on the connection instead.
    return QStringLiteral("%1(%2) Like ?1 Escape '!'")
        .arg(QLatin1String(FoldFunction), quotedColumn);
}

void SqlCipherConnection::CreateLookupIndex(const QString& name, const QString& table,
                                            const QString& column, bool unique) {
    Exec(QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4 COLLATE NOCASE)")
             .arg(unique ? QStringLiteral("UNIQUE ") : QString(), Quote(name), table, column));
}

std::vector<DbConnection::IndexState> SqlCipherConnection::IndexStates(const QStringList& names) {
    // This engine has no pragma functions yet; an index's statement says
    // whether it is unique.
    SqlCipherStatement index(*this, QStringLiteral("SELECT sql LIKE 'CREATE UNIQUE %' FROM "
                                                   "main.sqlite_master WHERE type = 'index' AND "
                                                   "name = ?1"));
    std::vector<IndexState> states;
    for (const QString& name : names) {
        index.Reset();
        index.Bind(1, name);
        states.push_back(!index.Step()               ? IndexState::Missing
                         : index.ColumnInt64(0) != 0 ? IndexState::Unique
                                                     : IndexState::Plain);
    }
    return states;
}

QString SqlCipherConnection::OtherIndexMaker() { return {}; }

QStringList SqlCipherConnection::StoredCode() {
    // The text index's own triggers are the library's, but only exactly as
    // this program makes them, over its view as it makes it.
    SqlCipherStatement view(*this, QStringLiteral("SELECT sql FROM main.sqlite_master"
                                                  " WHERE type = 'view' AND name = ?1"));
    view.Bind(1, TextIndex::ViewName());
    const QString viewSql = view.Step() ? view.ColumnText(0) : QString();
    SqlCipherStatement triggers(*this,
                                QStringLiteral("SELECT name, tbl_name, sql FROM main.sqlite_master"
                                               " WHERE type = 'trigger' ORDER BY name"));
    QStringList named;
    while (triggers.Step()) {
        if (TextIndex::IsOwnTrigger(triggers.ColumnText(0), triggers.ColumnText(2), viewSql))
            continue;
        named.append(
            QStringLiteral("\"%1\" on \"%2\"").arg(triggers.ColumnText(0), triggers.ColumnText(1)));
    }
    return named;
}

QString SqlCipherConnection::AdminTool() const {
    return QStringLiteral("the sqlcipher shell (DROP TRIGGER)");
}

QString SqlCipherConnection::Where() const { return QDir::toNativeSeparators(m_path); }

DbError SqlCipherConnection::Error(int code) const {
    const int primary = code & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return DbError(primary, BusyMessage());
    const char* message = m_db ? sqlite3_errmsg(m_db.get()) : sqlite3_errstr(code);
    return DbError(primary, QString::fromUtf8(message));
}

void SqlCipherConnection::Raise(int code) const { throw Error(code); }

QStringList SqlCipherConnection::StorageProblems() {
    // The first problems say where the damage is; the rest mostly follow from them.
    SqlCipherStatement check(*this, QStringLiteral("PRAGMA integrity_check(20)"));
    QStringList problems;
    try {
        while (check.Step()) {
            // A row may hold several lines, under a heading naming the database.
            for (const QString& line : check.ColumnText(0).split(u'\n', Qt::SkipEmptyParts)) {
                if (line != u"ok" && !line.startsWith(u"*** ")) problems.append(line);
            }
        }
    } catch (const DbError& e) {
        // The check may give up on damage after it has told some of it.
        if (problems.isEmpty()) throw;
        problems.append(QStringLiteral("the check stopped: ") + e.Message());
    }
    return problems;
}

QString SqlCipherConnection::SchemaOf(const QString& table) {
    SqlCipherStatement found(*this, QStringLiteral("SELECT 1 FROM main.sqlite_master"
                                                   " WHERE type = 'table' AND name = ?1"));
    found.Bind(1, table);
    return found.Step() ? QStringLiteral("main") : QString();
}

void SqlCipherConnection::ReadFirstRows(const QStringList& quotedTables) {
    for (const QString& table : quotedTables) {
        SqlCipherStatement first(*this, QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(table));
        first.Step();
    }
}

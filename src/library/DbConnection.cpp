/*
 * Wraps one SQLCipher handle: it opens an existing file or a private in-memory database, owns the
 * handle through a unique_ptr whose deleter closes it, and caches one prepared statement per SQL
 * text. Every engine result code goes through Check, which throws the DbError built by Error. The
 * handle's own message is preferred, and lock failures get a fixed wording. The destructor empties
 * the statement cache first, so every cached statement is finalized while the handle is still
 * open.
 */
#include "library/DbConnection.h"

#include "library/DbStatement.h"

// The key functions are declared only for codec builds.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <QByteArray>

#include <algorithm>

namespace {

// The wait is reported in whole seconds: 5000 ms gives "5 seconds".
QString busyMessage() {
    return QStringLiteral(
               "The spell library is in use by another program: it stayed locked for %1 "
               "seconds. Try again when the other program has finished.")
        .arg(DbConnection::BusyTimeoutMs / 1000);
}

}  // namespace

void DbConnection::Closer::operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }

DbConnection::DbConnection(const QString& path, Mode mode) {
    sqlite3* db = nullptr;
    const QByteArray name = mode == Mode::InMemory ? QByteArray(":memory:") : path.toUtf8();
    // No SQLITE_OPEN_CREATE: opening never makes a file that is not there.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    const int code = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    m_db.reset(db);  // closed even when the open failed
    // The handle stays null only when the engine could not even allocate it, so there is no handle
    // whose message could be read.
    if (!db) throw DbError(SQLITE_NOMEM, QStringLiteral("out of memory"));
    Check(code);
    // Turning extended codes off makes later results primary codes, but Error still masks them
    // with 0xff.
    sqlite3_extended_result_codes(db, 0);
}

DbConnection::~DbConnection() {
    m_prepared.clear();  // finalized before the handle closes
}

DbStatement& DbConnection::Prepared(const QString& sql) {
    auto found = m_prepared.constFind(sql);
    // A cached statement is handed out again as it is, so whoever used it before must have reset
    // it.
    if (found != m_prepared.constEnd()) return **found;
    auto statement = std::make_shared<DbStatement>(*this, sql);
    m_prepared.insert(sql, statement);
    return *statement;
}

void DbConnection::Key(const QString& password) {
    QByteArray key = password.toUtf8();
    const int code = sqlite3_key(m_db.get(), key.constData(), static_cast<int>(key.size()));
    // Zeroes the UTF-8 copy of the key as soon as the engine has taken it, before any error is
    // thrown.
    std::fill(key.begin(), key.end(), '\0');
    Check(code);
}

void DbConnection::Exec(const char* sql) {
    char* message = nullptr;
    const int code = sqlite3_exec(m_db.get(), sql, nullptr, nullptr, &message);
    // The text filled in by sqlite3_exec is freed unread; Check takes the message from
    // sqlite3_errmsg instead.
    sqlite3_free(message);
    Check(code);
}

void DbConnection::WaitWhenBusy() { Check(sqlite3_busy_timeout(m_db.get(), BusyTimeoutMs)); }

bool DbConnection::InTransaction() const { return sqlite3_get_autocommit(m_db.get()) == 0; }

bool DbConnection::IsRowid(const QString& table, const QString& column) const {
    if (column.compare(u"rowid", Qt::CaseInsensitive) == 0) return true;
    const char* type = nullptr;
    int primaryKey = 0;
    const int code = sqlite3_table_column_metadata(m_db.get(), nullptr, table.toUtf8().constData(),
                                                   column.toUtf8().constData(), &type, nullptr,
                                                   nullptr, &primaryKey, nullptr);
    // An unknown table or column counts as no rowid. The declared type must be exactly INTEGER,
    // ignoring case, so an "INT PRIMARY KEY" column yields false.
    return code == SQLITE_OK && primaryKey && type && qstricmp(type, "INTEGER") == 0;
}

DbError DbConnection::Error(int code) const {
    // Reduces an extended code to its primary code, for example 517 & 0xff gives 5, SQLITE_BUSY.
    const int primary = code & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return DbError(primary, busyMessage());
    // Without a handle, only the engine's generic text for the code is available.
    const char* message = m_db ? sqlite3_errmsg(m_db.get()) : sqlite3_errstr(code);
    return DbError(primary, QString::fromUtf8(message));
}

void DbConnection::Raise(int code) const { throw Error(code); }

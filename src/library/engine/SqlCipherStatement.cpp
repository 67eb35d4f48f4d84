// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/SqlCipherStatement.h"

#include "library/engine/SqlCipherConnection.h"

#include <sqlcipher/sqlite3.h>

#include <QByteArray>

void SqlCipherStatement::Finalizer::operator()(sqlite3_stmt* statement) const noexcept {
    sqlite3_finalize(statement);
}

SqlCipherStatement::SqlCipherStatement(SqlCipherConnection& db, const QString& sql)
    : DbStatement(sql), m_db(db) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    // The byte count bounds the text, and the ignored tail pointer means that only the first
    // statement in sql is prepared.
    const int code = sqlite3_prepare_v2(db.Handle(), text.constData(),
                                        static_cast<int>(text.size()), &statement, nullptr);
    // The handle is owned before the check, so that a statement made despite an error is still
    // finalized when Check throws out of the constructor.
    m_statement.reset(statement);
    db.Check(code);
}

void SqlCipherStatement::Bind(int position, const QString& value) {
    int code;
    // A null QString binds SQL NULL, while an empty but non-null one binds an empty text.
    if (value.isNull()) {
        code = sqlite3_bind_null(m_statement.get(), position);
    } else {
        const QByteArray text = value.toUtf8();
        // SQLITE_TRANSIENT makes the engine copy the bytes, because the QByteArray is gone at the
        // end of this branch.
        code = sqlite3_bind_text(m_statement.get(), position, text.constData(),
                                 static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    m_db.Check(code);
}

void SqlCipherStatement::BindInt64(int position, qint64 value) {
    m_db.Check(sqlite3_bind_int64(m_statement.get(), position, value));
}

bool SqlCipherStatement::Step() {
    const int code = sqlite3_step(m_statement.get());
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    DbError error = m_db.Error(code);  // before the reset replaces the message
    sqlite3_reset(m_statement.get());
    throw error;
}

// Clearing the bindings sets every parameter back to NULL, so a reused statement never carries
// over the previous caller's values.
void SqlCipherStatement::Reset() {
    sqlite3_reset(m_statement.get());
    sqlite3_clear_bindings(m_statement.get());
}

int SqlCipherStatement::ColumnCount() const { return sqlite3_column_count(m_statement.get()); }

QString SqlCipherStatement::ColumnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(m_statement.get(), column));
}

QString SqlCipherStatement::ColumnTableName(int column) const {
    return QString::fromUtf8(sqlite3_column_table_name(m_statement.get(), column));
}

QString SqlCipherStatement::ColumnOriginName(int column) const {
    return QString::fromUtf8(sqlite3_column_origin_name(m_statement.get(), column));
}

QString SqlCipherStatement::ColumnText(int column) const {
    const auto* text =
        reinterpret_cast<const char*>(sqlite3_column_text(m_statement.get(), column));
    // A NULL column gives a null QString, which callers can tell apart from an empty text.
    if (!text) return QString();
    return QString::fromUtf8(text, sqlite3_column_bytes(m_statement.get(), column));
}

qint64 SqlCipherStatement::ColumnInt64(int column) const {
    // The engine reads NULL as 0 here; ColumnIsNull tells the two apart.
    return sqlite3_column_int64(m_statement.get(), column);
}

bool SqlCipherStatement::ColumnIsNull(int column) const {
    return sqlite3_column_type(m_statement.get(), column) == SQLITE_NULL;
}

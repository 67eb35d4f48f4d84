// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/engine/DbStatement.h"

#include <memory>

// Declared only, so that including this header does not pull in the SQLite header; the statement
// is reached through a pointer alone.
class SqlCipherConnection;
struct sqlite3_stmt;

// A statement prepared on a SQLCipher connection.
class SqlCipherStatement : public DbStatement {
public:
    SqlCipherStatement(SqlCipherConnection& db, const QString& sql);

    void Bind(int position, const QString& value) override;
    void BindInt64(int position, qint64 value) override;
    bool Step() override;
    void Reset() override;
    int ColumnCount() const override;
    QString ColumnName(int column) const override;
    QString ColumnTableName(int column) const override;
    QString ColumnOriginName(int column) const override;
    QString ColumnText(int column) const override;
    qint64 ColumnInt64(int column) const override;
    bool ColumnIsNull(int column) const override;

private:
    struct Finalizer {
        // The deleter that m_statement calls on destruction when it holds a non-null statement; it
        // is noexcept because it runs from a destructor.
        void operator()(sqlite3_stmt* statement) const noexcept;
    };
    // A reference, so the connection must outlive this statement.
    SqlCipherConnection& m_db;
    std::unique_ptr<sqlite3_stmt, Finalizer> m_statement;
};

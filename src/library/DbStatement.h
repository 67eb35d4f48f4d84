#pragma once

#include <QString>

#include <memory>

class DbConnection;
struct sqlite3_stmt;

// One prepared statement. Values are always bound, never spliced into the text.
class DbStatement {
public:
    DbStatement(DbConnection& db, const QString& sql);

    // Positions count from 1, as in the statement's ?1, ?2 ...
    void Bind(int position, const QString& value);
    void BindInt64(int position, qint64 value);

    // Advances to the next row: true with a row, false when done. An error
    // resets the statement and is thrown as DbError.
    bool Step();
    // Ready for another run with new values.
    void Reset();

    int ColumnCount() const;
    QString ColumnName(int column) const;
    QString ColumnTableName(int column) const;
    // The table column a result column comes from; "rowid" for the rowid itself.
    QString ColumnOriginName(int column) const;
    QString ColumnText(int column) const;
    qint64 ColumnInt64(int column) const;
    bool ColumnIsNull(int column) const;

    const QString& Sql() const { return m_sql; }

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const noexcept;
    };
    DbConnection& m_db;
    QString m_sql;
    std::unique_ptr<sqlite3_stmt, Finalizer> m_statement;
};

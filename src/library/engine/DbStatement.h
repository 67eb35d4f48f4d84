// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// One prepared statement of an engine. Values are always bound, never spliced
// into the text. Statements are written with ?1, ?2 ... for their values and
// double-quoted names; each engine reads them in its own way.
class DbStatement {
public:
    virtual ~DbStatement() = default;
    DbStatement(const DbStatement&) = delete;
    DbStatement& operator=(const DbStatement&) = delete;

    // Positions count from 1, as in the statement's ?1, ?2 ... A null string
    // binds NULL.
    virtual void Bind(int position, const QString& value) = 0;
    virtual void BindInt64(int position, qint64 value) = 0;

    // Advances to the next row: true with a row, false when done. An error
    // resets the statement and is thrown as DbError.
    virtual bool Step() = 0;
    // Ready for another run with new values.
    virtual void Reset() = 0;

    virtual int ColumnCount() const = 0;
    virtual QString ColumnName(int column) const = 0;
    // The table a result column comes from, and the column of that table;
    // "rowid" for the row's own number.
    virtual QString ColumnTableName(int column) const = 0;
    virtual QString ColumnOriginName(int column) const = 0;
    virtual QString ColumnText(int column) const = 0;
    virtual qint64 ColumnInt64(int column) const = 0;
    virtual bool ColumnIsNull(int column) const = 0;

    const QString& Sql() const { return m_sql; }

protected:
    explicit DbStatement(QString sql) : m_sql(std::move(sql)) {}

private:
    QString m_sql;
};

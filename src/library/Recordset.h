// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class Database;

// Cursor types, with the engine's numbers.
enum class RecordsetType { Table = 1, Dynaset = 2, Snapshot = 4 };

// A cursor over the rows of a statement or a table.
//
// Snapshot: the result rows, read-only. Dynaset: the result rows of a statement
// over one table whose first column is that table's rowid; Edit and Delete act
// on the table's rows, AddNew appends to the table. Table: a whole table, opened
// to append; its rows are not read.
//
// The rows are read when the cursor opens, so RecordCount is exact at once and
// no statement stays open between calls.
class Recordset {
public:
    struct Row {
        qint64 rowid = 0;
        QStringList values;  // in the order of Columns()
        bool deleted = false;
    };

    Recordset(Database& db, RecordsetType type, QString table, QStringList columns,
              std::vector<Row> rows);

    RecordsetType Type() const { return m_type; }
    const QString& Table() const { return m_table; }
    const QStringList& Columns() const { return m_columns; }

    // True exactly when there is no current row; at once for an empty result.
    bool AtEOF() const { return m_position >= m_rows.size(); }
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    int RecordCount() const;
    // Keeps the rows whose column equals key under the library's comparison,
    // for an engine whose statement could only narrow them down; back at the
    // first row.
    void KeepEqual(const QString& column, const QString& key);

    // The current row's value of a column (names compare ignoring case).
    QString Fields(const QString& column) const;

    // AddNew or Edit, then SetField for each column, then Update writes the row.
    void AddNew();
    void Edit();
    void SetField(const QString& column, const QString& value);
    void Update();
    // Deletes the current row at once; MoveNext then reaches the next one.
    void Delete();

private:
    enum class Pending { None, Adding, Editing };

    const Row& Current() const;
    int ColumnIndex(const QString& column) const;
    void RequireUpdatable() const;

    Database& m_db;
    RecordsetType m_type;
    QString m_table;
    QStringList m_columns;
    std::vector<Row> m_rows;
    std::size_t m_position = 0;

    Pending m_pending = Pending::None;
    QList<int> m_setColumns;  // positions in m_columns, in the order set
    QStringList m_setValues;
};

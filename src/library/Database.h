// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/Recordset.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class DbConnection;
class DbStatement;

// An open library file: opens cursors on statements and tables, and writes the
// rows that cursors add, change and delete.
class Database {
public:
    explicit Database(std::unique_ptr<DbConnection> connection);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // A statement's rows; values fill its ?1, ?2 ... in order.
    std::unique_ptr<Recordset> OpenRecordset(const QString& sql, RecordsetType type,
                                             const QStringList& values = {});
    // A whole table, to append rows to.
    std::unique_ptr<Recordset> OpenTable(const QString& table);

    // Row writes of cursors.
    qint64 InsertRow(const QString& table, const QStringList& columns, const QStringList& values);
    void UpdateRow(const QString& table, qint64 rowid, const QStringList& columns,
                   const QStringList& values);
    void DeleteRow(const QString& table, qint64 rowid);

    DbConnection& Connection() { return *m_connection; }

    // Called before every row write with the table's name and the values written
    // (none for a delete). Tests use it to fail a write, or to stop the process,
    // at a chosen point.
    using WriteHook = std::function<void(const QString& table, const QStringList& values)>;
    static void SetWriteHook(WriteHook hook);

private:
    enum class Write { Insert, Update, Delete };
    void BeforeWrite(const QString& table, const QStringList& values);
    // The prepared statement of a row write, found by table and columns: an
    // import alternates between a few, so a short list beats building a key.
    DbStatement& WriteStatementFor(Write kind, const QString& table, const QStringList& columns);

    struct WriteStatement {
        Write kind;
        QString table;
        QStringList columns;
        DbStatement* statement;
    };
    std::unique_ptr<DbConnection> m_connection;
    QHash<QString, QStringList> m_tableColumns;
    std::vector<WriteStatement> m_writeStatements;
    static WriteHook s_writeHook;
};

#pragma once

#include "library/Recordset.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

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

    // An identifier in double quotes, safe whatever it holds.
    static QString Quote(const QString& identifier);

private:
    void beforeWrite(const QString& table, const QStringList& values);
    // The text of a row write, built once per table and column list.
    const QString& writeSql(QChar kind, const QString& table, const QStringList& columns);

    std::unique_ptr<DbConnection> m_connection;
    QHash<QString, QStringList> m_tableColumns;
    QHash<QString, QString> m_writeSql;
    static WriteHook s_writeHook;
};

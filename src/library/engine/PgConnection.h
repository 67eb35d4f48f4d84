// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/engine/DbConnection.h"

#include <QHash>

#include <memory>
#include <utility>

struct pg_conn;
struct pg_result;

// One connection to a PostgreSQL server through libpq. The URI and libpq's own
// settings (PGPASSWORD, ~/.pgpass, PGSERVICE, sslmode) say where and who; this
// program never reads or keeps the password itself.
class PgConnection : public DbConnection {
public:
    explicit PgConnection(const QString& uri);
    ~PgConnection() override;

    void Exec(const QString& sql) override;
    std::unique_ptr<DbStatement> Prepare(const QString& sql) override;
    // Writers take turns by a lock of the server held to the transaction's end,
    // waiting at most LockWaitSeconds for one another.
    void BeginWrite() override;
    void BeginRead() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override;
    void Savepoint() override;
    void ReleaseSavepoint() override;
    void RollbackToSavepoint() override;
    bool IsRowid(const QString& table, const QString& column) const override;
    QString InsertTail() const override;
    qint64 StepInsert(DbStatement& insert) override;
    QString CaseBlindCandidates(const QString& quotedColumn) const override;
    void CreateLookupIndex(const QString& name, const QString& table,
                           const QString& column) override;
    QStringList StoredCode() override;
    QString AdminTool() const override;
    QString Where() const override;

    static constexpr int LockWaitSeconds = 60;

    // Runs a statement with values ($1, $2 ...); throws DbError on failure.
    struct ResultDeleter {
        void operator()(pg_result* result) const noexcept;
    };
    using Result = std::unique_ptr<pg_result, ResultDeleter>;
    Result Run(const QByteArray& sql, const QList<QByteArray>& values = {}) const;
    // Throws the failure a result (or a missing one) stands for.
    void Check(const pg_result* result) const;
    [[noreturn]] void Raise(const pg_result* result) const;

    // A name for a new server-side statement.
    QByteArray NextStatementName();
    // The name of a table by its server number, and of a column of it.
    QString TableName(unsigned int table) const;
    QString ColumnName(unsigned int table, int column) const;

    pg_conn* Handle() const { return m_conn.get(); }
    // Statements need not be given back one by one when the session ends.
    bool Closing() const { return m_closing; }

private:
    struct Finish {
        void operator()(pg_conn* conn) const noexcept;
    };
    std::unique_ptr<pg_conn, Finish> m_conn;
    QString m_where;
    bool m_closing = false;
    bool m_writing = false;  // the last transaction begun was a write
    quint64 m_statements = 0;
    mutable QHash<unsigned int, QString> m_tables;
    mutable QHash<QPair<unsigned int, int>, QString> m_columns;
};

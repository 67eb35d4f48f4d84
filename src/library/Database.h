// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/DeferredWrites.h"
#include "library/KnownRows.h"
#include "library/Recordset.h"
#include "library/RowWrite.h"
#include "library/engine/LookupIndex.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class DbConnection;
class DbPipeline;
class DbStatement;

// An open library file: opens cursors on statements and tables, and writes the
// rows that cursors add, change and delete.
//
// On an engine with a pipeline (a server across a network) an import tells it
// the keys it is about to look up (ExpectLookups): their rows are then fetched
// together at the first lookup and kept current with every row written, so
// that each later lookup asks the server nothing; and the import's writes may
// be deferred: kept in order and sent together (SendWrites). An import then
// costs a few round trips however many spells it holds.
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
    // The rows whose column equals key under the library's comparison, in rowid
    // order: rowid and every column for a Dynaset. Served from the rows fetched
    // for ExpectLookups, otherwise by LookupIndex::Select with what and tail.
    std::unique_ptr<Recordset> OpenLookup(const LookupIndex::Column& column, const QString& what,
                                          const QString& tail, RecordsetType type,
                                          const QString& key);

    // Row writes of cursors. A deferred insert returns a number of its own
    // (negative) that stands for the row until it is sent.
    qint64 InsertRow(const QString& table, const QStringList& columns, const QStringList& values);
    void UpdateRow(const QString& table, qint64 rowid, const QStringList& columns,
                   const QStringList& values);
    void DeleteRow(const QString& table, qint64 rowid);

    DbConnection& Connection() { return *m_connection; }

    // The lookups by column of the import about to run. Call before its
    // transaction; the rows are fetched inside it, at the first lookup.
    // With keyOnly the import asks only whether rows are there: their other
    // columns are not fetched, and read empty.
    void ExpectLookups(const LookupIndex::Column& column, const QStringList& keys,
                       bool keyOnly = false);
    // The same, for an import that expects the rows of keys[i] to hold rows[i]
    // (each row the values of columns, in rowid order): a server sends a digest
    // of each key's rows instead of the rows, and rows whose digest differs are
    // read as KnownRows::Expect tells.
    void ExpectLookups(const LookupIndex::Column& column, const QStringList& keys,
                       const QStringList& columns,
                       const std::vector<std::vector<QStringList>>& rows);
    // After a rollback: the rows are fetched again at the next lookup.
    void ForgetKnownRows();
    // The import is over: no lookup is served from memory, nothing deferred.
    void EndLookups();

    // Whether writes can be deferred: the engine has a pipeline.
    bool CanDefer() const { return m_pipeline != nullptr; }
    void DeferWrites(bool defer) { m_defer = defer && m_pipeline; }
    bool Deferring() const { return m_defer; }
    // How many writes were made so far; the writes after a mark can be dropped
    // while not yet sent (SentSince tells).
    quint64 WriteMark() const { return m_writes.Mark(); }
    bool SentSince(quint64 mark) const { return m_writes.SentSince(mark); }
    void DropWritesFrom(quint64 mark);
    // Sends the deferred writes, after the savepoint of the first Send since
    // the transaction began; release ends that savepoint. Throws the engine's
    // failure, and SendFailed() is true until the next Send.
    void SendWrites(bool release);
    bool SendFailed() const { return m_sendFailed; }
    // Rolls back what was sent since that savepoint and drops what was not;
    // false when nothing was sent under one.
    bool UndoSent();
    // The transaction ended: what was not sent is dropped.
    void DiscardWrites();

    // Called before every row write with the table's name and the values written
    // (none for a delete). Tests use it to fail a write, or to stop the process,
    // at a chosen point.
    using WriteHook = std::function<void(const QString& table, const QStringList& values)>;
    static void SetWriteHook(WriteHook hook);

private:
    void BeforeWrite(const QString& table, const QStringList& columns, const QStringList& values);
    // The prepared statement of a row write, found by table and columns: an
    // import alternates between a few, so a short list beats building a key.
    DbStatement& WriteStatementFor(RowWrite kind, const QString& table, const QStringList& columns);
    const QStringList& TableColumns(const QString& table);

    // Fetches the known rows, after the deferred writes in the same exchange.
    void FetchKnownRows();
    void RememberWrite(RowWrite kind, const QString& table, qint64 rowid,
                       const QStringList& columns, const QStringList& values);
    // Sends the deferred writes and fetches the known rows again in the same
    // exchange; for a read that must see them.
    void Sync();

    struct WriteStatement {
        RowWrite kind;
        QString table;
        QStringList columns;
        DbStatement* statement;
    };
    std::unique_ptr<DbConnection> m_connection;
    std::unique_ptr<DbPipeline> m_pipeline;
    QHash<QString, QStringList> m_tableColumns;
    std::vector<WriteStatement> m_writeStatements;
    KnownRows m_known;
    bool m_defer = false;
    bool m_sendFailed = false;
    DeferredWrites m_writes;
    static WriteHook s_writeHook;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DbConnection;

// Statements queued and then sent to the engine together, answered together:
// one exchange with a server however many rows they read or write. Only an
// engine with a network between it and the program offers one; its text
// cannot hold the character U+0000.
class DbPipeline {
public:
    struct Row {
        qint64 rowid = 0;
        QStringList values;
    };

    virtual ~DbPipeline();
    DbPipeline(const DbPipeline&) = delete;
    DbPipeline& operator=(const DbPipeline&) = delete;

    // The connection's pipeline, or null where statements cost no round trip.
    static std::unique_ptr<DbPipeline> For(DbConnection& db);

    // The rows of a table whose key column can equal one of the keys under the
    // library's comparison (the stored index's candidates; the caller keeps the
    // equal ones), each its rowid and every other column, in rowid order; with
    // keyOnly its rowid and the key column alone. Returns a handle for
    // Candidates and CandidateColumns once sent.
    virtual int QueueCandidates(const QString& table, const QString& keyColumn,
                                const QStringList& keys, bool keyOnly) = 0;
    virtual const std::vector<Row>& Candidates(int handle) const = 0;
    // The table's columns, in the order of the rows' values.
    virtual const QStringList& CandidateColumns(int handle) const = 0;

    // The candidate rows of QueueCandidates, each its rowid, its key and a
    // digest of the given columns, which RowDigest gives a row holding the same
    // values: an import that expects to find the rows it would write reads
    // them whole only where the digests differ.
    struct Digest {
        qint64 rowid = 0;
        QString key;
        QByteArray digest;
    };
    virtual int QueueDigests(const QString& table, const QString& keyColumn,
                             const QStringList& keys, const QStringList& columns) = 0;
    virtual const std::vector<Digest>& Digests(int handle) const = 0;
    // The digest of a row holding these values, in the order of the columns
    // given to QueueDigests.
    virtual QByteArray RowDigest(const QStringList& row) const = 0;
    // Rows appended in the order given; rows changed or deleted by rowid.
    virtual void QueueInsert(const QString& table, const QStringList& columns,
                             const std::vector<QStringList>& rows) = 0;
    virtual void QueueUpdate(const QString& table, const QStringList& columns,
                             const std::vector<qint64>& rowids,
                             const std::vector<QStringList>& rows) = 0;
    virtual void QueueDelete(const QString& table, const std::vector<qint64>& rowids) = 0;

    // Sends what is queued and waits for the answers; throws the first failure
    // as DbError, and what followed it in the queue did nothing. With
    // underSavepoint the statements run after a savepoint that the first such
    // Send takes and that stays until a Send with release or Undo.
    virtual void Send(bool underSavepoint, bool release) = 0;
    // Rolls back to the savepoint and drops it; false when none was taken.
    virtual bool Undo() = 0;
    // The transaction ended (committed or rolled back): no savepoint is left.
    virtual void Forget() = 0;

protected:
    DbPipeline() = default;
};

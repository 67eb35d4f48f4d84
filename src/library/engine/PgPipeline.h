// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/engine/DbPipeline.h"
#include "library/engine/PgConnection.h"

#include <QByteArray>
#include <QList>

// The server engine's pipeline: each queued batch is one statement whose rows
// travel as array values (so a thousand rows cost what one does), and every
// statement of a Send goes out in libpq's pipeline mode, answered after one
// sync: a Send is one round trip.
class PgPipeline : public DbPipeline {
public:
    explicit PgPipeline(PgConnection& db);

    int QueueCandidates(const QString& table, const QString& keyColumn, const QStringList& keys,
                        bool keyOnly) override;
    const std::vector<Row>& Candidates(int handle) const override;
    const QStringList& CandidateColumns(int handle) const override;
    int QueueDigests(const QString& table, const QString& keyColumn, const QStringList& keys,
                     const QStringList& columns) override;
    const std::vector<Digest>& Digests(int handle) const override;
    QByteArray RowDigest(const QStringList& row) const override;
    void QueueInsert(const QString& table, const QStringList& columns,
                     const std::vector<QStringList>& rows) override;
    void QueueUpdate(const QString& table, const QStringList& columns,
                     const std::vector<qint64>& rowids,
                     const std::vector<QStringList>& rows) override;
    void QueueDelete(const QString& table, const std::vector<qint64>& rowids) override;
    void Send(bool underSavepoint, bool release) override;
    bool Undo() override;
    void Forget() override;

private:
    // A table of the library as the statements name it.
    QByteArray TableInSql(const QString& table) const;
    // "SELECT what FROM table t ...": what of the rows of the table whose key
    // column can equal one of the keys, found by the lookup index, each once
    // (in no order); its arrays are added to values.
    QByteArray CandidateSelect(const QByteArray& what, const QString& table,
                               const QString& keyColumn, const QStringList& keys,
                               QList<QByteArray>& values) const;
    // Reads of earlier Sends are dropped once a new one is queued.
    void StartReads();

    struct Query {
        QByteArray sql;
        QList<QByteArray> values;
        int candidates = -1;  // where its rows go, if it reads
        int digests = -1;     // where its digests go, if it reads them
        bool savepoint = false;
    };
    // The next result of the pipeline, as PQgetResult gives it: every wait for
    // the server's answers goes through here.
    PgConnection::Result AwaitResult();

    PgConnection& m_db;
    std::vector<Query> m_queued;
    std::vector<std::vector<Row>> m_candidates;
    std::vector<QStringList> m_candidateColumns;
    std::vector<std::vector<Digest>> m_digests;
    bool m_savepointOpen = false;
    bool m_sent = false;  // since candidates were last queued
};

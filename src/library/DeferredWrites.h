// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/RowWrite.h"

#include <QString>
#include <QStringList>

#include <vector>

class DbPipeline;

// An import's row writes, kept in order until they are sent together. Each
// write has a number (its mark) that goes on counting after the writes were
// sent or dropped, so a caller can tell whether those after a mark went out.
class DeferredWrites {
public:
    // A number of its own (negative) that stands for an inserted row until it is sent.
    qint64 NextStandIn() { return m_nextStandIn--; }
    void Add(RowWrite kind, const QString& table, qint64 rowid, const QStringList& columns,
             const QStringList& values);
    bool IsEmpty() const { return m_log.empty(); }
    quint64 Mark() const { return m_base + m_log.size(); }
    bool SentSince(quint64 mark) const { return mark < m_base; }
    // Drops the writes after mark, unless they were sent.
    void DropFrom(quint64 mark);
    // Keeps none of the writes: they were sent, or are not to be.
    void Clear();
    // Queues the writes on the pipeline and keeps none of them. Each table's
    // writes become a few statements of many rows that leave what the writes
    // one by one would: its deletes, its updates (the last value of each
    // column), then its new rows in order. A row added here and changed or
    // deleted later is sent as it ends up, or not at all.
    void QueueOn(DbPipeline& pipeline);

    struct Entry {
        RowWrite kind;
        QString table;
        qint64 rowid;
        QStringList columns;
        QStringList values;
    };

private:
    std::vector<Entry> m_log;
    quint64 m_base = 0;         // writes sent or dropped before m_log's first
    qint64 m_nextStandIn = -1;  // the number of the next deferred insert
};

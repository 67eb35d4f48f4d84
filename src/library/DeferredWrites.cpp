// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/DeferredWrites.h"

#include "library/engine/DbError.h"
#include "library/engine/DbPipeline.h"
#include "library/engine/LibrarySchema.h"

#include <QHash>

#include <algorithm>
#include <unordered_map>

namespace {

// standIn is the negative number given by NextStandIn. deleted marks a row that was removed again
// before sending, so Queue skips it.
struct Insert {
    qint64 standIn;
    QStringList columns;
    QStringList values;
    bool deleted = false;
};

struct Update {
    qint64 rowid;
    QStringList columns;
    QStringList values;
};

// One table's writes as they end up.
struct TableWrites {
    std::vector<qint64> deletes;
    std::vector<Update> updates;
    // Maps a stored rowid to its index in updates, so that later writes to the same row fold into
    // one entry.
    std::unordered_map<qint64, std::size_t> updateAt;
    std::vector<Insert> inserts;
    std::unordered_map<qint64, std::size_t> insertAt;
};

// The later values of columns over the earlier ones, new columns after.
void Merge(QStringList& columns, QStringList& values, const QStringList& newColumns,
           const QStringList& newValues) {
    for (qsizetype i = 0; i < newColumns.size(); ++i) {
        // For example, columns [a,b] with values [1,2], merged with [b,c] and [3,4], become
        // [a,b,c] with [1,3,4]. value(i) gives an empty string where newValues is shorter.
        const qsizetype at = columns.indexOf(newColumns[i]);
        if (at >= 0) {
            values[at] = newValues.value(i);
        } else {
            columns.append(newColumns[i]);
            values.append(newValues.value(i));
        }
    }
}

// Folds a write into its table's: a change to a row added before is made to
// the row to add.
void Fold(TableWrites& t, DeferredWrites::Entry& write) {
    if (write.kind == RowWrite::Insert) {
        t.insertAt[write.rowid] = t.inserts.size();
        t.inserts.push_back({write.rowid, std::move(write.columns), std::move(write.values)});
        return;
    }
    if (write.rowid < 0) {
        const auto at = t.insertAt.find(write.rowid);
        if (at == t.insertAt.end()) {
            throw DbError(DbError::Misuse,
                          QStringLiteral("A row added before it was sent was changed after."));
        }
        Insert& insert = t.inserts[at->second];
        if (write.kind == RowWrite::Delete)
            insert.deleted = true;
        else
            Merge(insert.columns, insert.values, write.columns, write.values);
        return;
    }
    if (write.kind == RowWrite::Delete) {
        t.deletes.push_back(write.rowid);
        const auto at = t.updateAt.find(write.rowid);
        // A pending update of a deleted row keeps its place but loses its columns.
        if (at != t.updateAt.end()) t.updates[at->second].columns.clear();
        return;
    }
    const auto at = t.updateAt.find(write.rowid);
    if (at == t.updateAt.end()) {
        t.updateAt[write.rowid] = t.updates.size();
        t.updates.push_back({write.rowid, std::move(write.columns), std::move(write.values)});
    } else {
        Update& update = t.updates[at->second];
        Merge(update.columns, update.values, write.columns, write.values);
    }
}

// Queues a table's writes, runs of rows with the same columns each one statement.
void Queue(DbPipeline& pipeline, const QString& table, TableWrites& t) {
    pipeline.QueueDelete(table, t.deletes);
    for (std::size_t i = 0; i < t.updates.size();) {
        const QStringList& columns = t.updates[i].columns;
        std::vector<qint64> rowids;
        std::vector<QStringList> rows;
        std::size_t j = i;
        // Only neighbouring updates with identical column lists share a statement. Updates over
        // [a],[a],[b],[a] make three statements, of 2, 1 and 1 rows.
        for (; j < t.updates.size() && t.updates[j].columns == columns; ++j) {
            rowids.push_back(t.updates[j].rowid);
            // Values are moved out, so Queue uses up the TableWrites it is given.
            rows.push_back(std::move(t.updates[j].values));
        }
        pipeline.QueueUpdate(table, columns, rowids, rows);
        i = j;
    }
    // Pointers into inserts stay valid because that vector is not resized from here on.
    std::vector<Insert*> kept;
    for (Insert& insert : t.inserts) {
        if (!insert.deleted) kept.push_back(&insert);
    }
    for (std::size_t i = 0; i < kept.size();) {
        const QStringList& columns = kept[i]->columns;
        std::vector<QStringList> rows;
        std::size_t j = i;
        for (; j < kept.size() && kept[j]->columns == columns; ++j)
            rows.push_back(std::move(kept[j]->values));
        pipeline.QueueInsert(table, columns, rows);
        i = j;
    }
}

}  // namespace

void DeferredWrites::Add(RowWrite kind, const QString& table, qint64 rowid,
                         const QStringList& columns, const QStringList& values) {
    m_log.push_back({kind, table, rowid, columns, values});
}

void DeferredWrites::DropFrom(quint64 mark) {
    // A mark below m_base names writes that were already sent or cleared, so there is nothing left
    // to drop.
    if (mark < m_base) return;
    // With m_base 10, 5 writes held and mark 12, the first 2 writes stay. The min keeps a mark
    // past the end from growing the log.
    m_log.resize(std::min<std::size_t>(m_log.size(), std::size_t(mark - m_base)));
}

void DeferredWrites::Clear() {
    // Advancing m_base keeps later marks increasing, and it makes SentSince true for every earlier
    // mark.
    m_base += m_log.size();
    m_log.clear();
}

void DeferredWrites::QueueOn(DbPipeline& pipeline) {
    if (m_log.empty()) return;
    QStringList order;
    // Tables of the schema come first, in schema order, then any other table in the order its
    // first write appears.
    for (const LibrarySchema::Table& table : LibrarySchema::Tables()) order.append(table.name);
    QHash<QString, TableWrites> tables;
    for (Entry& write : m_log) {
        if (!order.contains(write.table)) order.append(write.table);
        Fold(tables[write.table], write);
    }
    // The log's entries were moved from by Fold, so they are cleared before queueing. If Queue
    // throws, the writes are gone.
    Clear();
    for (const QString& table : order) {
        const auto found = tables.find(table);
        if (found != tables.end()) Queue(pipeline, table, *found);
    }
}

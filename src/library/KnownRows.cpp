// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/KnownRows.h"

#include "library/engine/CaseBlindCollation.h"
#include "library/engine/DbError.h"

#include <QHash>

#include <algorithm>

// Keeps, for each lookup column an import expects, the library rows whose key matches an expected
// key, keys being matched through CaseBlindCollation::Key. Expect registers a Table. The caller
// fetches KeysToFetch and passes the result to Take as rows, or to TakeDigests as digests, which
// are checked against expected digests made by a thread that Expect starts. Serves and Rows then
// answer lookups from byKey and rows, and Remember applies each write once a table is fetched. Of
// returns the first Table of a table name.
int KnownRows::IndexOf(const QStringList& columns, const QString& column) {
    const qsizetype exact = columns.indexOf(column);
    if (exact >= 0) return int(exact);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0) return int(i);
    }
    return -1;
}

// Keys with equal CaseBlindCollation::Key count once, and the first text is the one kept for the
// fetch; no expected rows or digests are set.
void KnownRows::Expect(const LookupIndex::Column& column, const QStringList& keys, bool keyOnly) {
    Table known;
    known.column = column;
    known.keyOnly = keyOnly;
    for (const QString& key : keys) {
        if (known.expected.insert(CaseBlindCollation::Key(key)).second) known.keys.append(key);
    }
    m_tables.push_back(std::move(known));
}

// keys[k] pairs with rows[k], and the loop stops at the shorter list, so a key past the end of
// rows is neither expected, fetched nor served.
void KnownRows::Expect(const LookupIndex::Column& column, const QStringList& keys,
                       const QStringList& columns,
                       const std::vector<std::vector<QStringList>>& rows,
                       const DbPipeline& pipeline) {
    Table known;
    known.column = column;
    known.digestColumns = columns;
    // The rows the first record of each key would leave: a later one of the
    // same key meets the rows as the import has left them.
    auto expected = std::make_shared<std::vector<std::vector<QStringList>>>();
    for (qsizetype k = 0; k < keys.size() && std::size_t(k) < rows.size(); ++k) {
        std::u32string key = CaseBlindCollation::Key(keys[k]);
        if (!known.expected.insert(key).second) continue;
        known.keys.append(keys[k]);
        // The place is the size before push_back, so it indexes expectedRows and, in the same
        // order, the digests made below.
        known.expectedAt.emplace(std::move(key), expected->size());
        expected->push_back(rows[std::size_t(k)]);
    }
    known.expectedRows = expected;
    // Their digests are made while the server makes its own.
    known.expectedDigests = std::async(std::launch::async, [expected, &pipeline] {
                                std::vector<std::vector<QByteArray>> digests;
                                digests.reserve(expected->size());
                                for (const std::vector<QStringList>& keyRows : *expected) {
                                    std::vector<QByteArray>& made = digests.emplace_back();
                                    made.reserve(keyRows.size());
                                    for (const QStringList& row : keyRows)
                                        made.push_back(pipeline.RowDigest(row));
                                }
                                return digests;
                            }).share();
    m_tables.push_back(std::move(known));
}

const QString& KnownRows::Unread() {
    static const QString unread(QChar(0));
    return unread;
}

// This is a linear search: where two lookup columns lie in one table, the first one expected
// answers every call made through Of.
KnownRows::Table* KnownRows::Of(const QString& table) {
    for (Table& known : m_tables) {
        if (known.column.table == table) return &known;
    }
    return nullptr;
}

const KnownRows::Table* KnownRows::Of(const QString& table) const {
    for (const Table& known : m_tables) {
        if (known.column.table == table) return &known;
    }
    return nullptr;
}

// Keys, expected rows and digests stay; with fetched false, Remember ignores writes until rows are
// taken again.
void KnownRows::Forget() {
    for (Table& known : m_tables) {
        known.fetched = false;
        known.byKey.clear();
        known.rows.clear();
    }
}

// Unlike Forget, this leaves fetched as it is, so Remember keeps applying writes to the emptied
// maps.
void KnownRows::DropRows() {
    for (Table& known : m_tables) {
        known.byKey.clear();
        known.rows.clear();
    }
}

QStringList KnownRows::KeysToFetch(std::size_t i) const {
    // A key the server cannot hold matches nothing it holds.
    QStringList keys = m_tables[i].keys;
    // Such a key stays in expected, so Serves still answers for it and Rows finds no rows for it.
    keys.removeIf([](const QString& key) { return key.contains(QChar(0)); });
    return keys;
}

void KnownRows::FindKey(Table& known, const QStringList& tableColumns) {
    known.keyIndex = IndexOf(tableColumns, known.column.column);
    if (known.keyIndex < 0) {
        throw DbError(
            DbError::Failed,
            QStringLiteral("Item not found in this collection: %1").arg(known.column.column));
    }
}

void KnownRows::Take(std::size_t i, const QStringList& tableColumns,
                     const std::vector<DbPipeline::Row>& rows) {
    Table& known = m_tables[i];
    FindKey(known, tableColumns);
    for (const DbPipeline::Row& row : rows) {
        if (!known.keyOnly) {
            Add(known, row.rowid, row.values);
            continue;
        }
        // A key-only row carries its key as its one value and is widened to the table's columns:
        // for (id, name, school) keyed on name, (Fire) becomes ("", Fire, "").
        QStringList values;
        values.reserve(tableColumns.size());
        for (qsizetype c = 0; c < tableColumns.size(); ++c)
            values.append(c == known.keyIndex ? row.values.value(0) : QString());
        Add(known, row.rowid, std::move(values));
    }
    known.fetched = true;
}

void KnownRows::TakeDigests(std::size_t i, const QStringList& tableColumns,
                            const std::vector<DbPipeline::Digest>& digests) {
    Table& known = m_tables[i];
    FindKey(known, tableColumns);
    std::vector<int> places;  // of the digest's columns among the table's
    for (const QString& column : known.digestColumns)
        places.push_back(IndexOf(tableColumns, column));

    // This blocks until the thread Expect started has made every expected digest; an exception
    // that thread threw comes out here.
    const std::vector<std::vector<QByteArray>>& digestsOf = known.expectedDigests.get();
    // The stored rows of each exact key text, in rowid order.
    std::vector<const DbPipeline::Digest*> order;
    order.reserve(digests.size());
    for (const DbPipeline::Digest& digest : digests) order.push_back(&digest);
    // This compare respects letter case, so each exact text forms one run in rowid order: Fire at
    // rowids 7 and 3 and fire at 5 sort to Fire 3, Fire 7, fire 5, giving the runs [0, 2) and [2,
    // 3).
    std::sort(order.begin(), order.end(),
              [](const DbPipeline::Digest* a, const DbPipeline::Digest* b) {
                  const int texts = QString::compare(a->key, b->key);
                  return texts != 0 ? texts < 0 : a->rowid < b->rowid;
              });
    for (std::size_t first = 0, end = 0; first < order.size(); first = end) {
        end = first + 1;
        while (end < order.size() && order[end]->key == order[first]->key) ++end;
        const QString& text = order[first]->key;
        const std::u32string key = CaseBlindCollation::Key(text);
        if (!known.expected.count(key)) continue;  // a candidate that is not equal
        // A key stored in several letter cases is several texts, each compared
        // with what the import writes on its own: together they are more rows
        // than it writes, so it writes them all again.
        const auto at = known.expectedAt.find(key);
        const std::vector<QStringList>* expected =
            at == known.expectedAt.end() ? nullptr : &(*known.expectedRows)[at->second];
        // A run agrees only if it has exactly as many rows as expected and each digest, in rowid
        // order, equals the expected one in the same place.
        bool same = expected && expected->size() == end - first;
        for (std::size_t r = 0; same && r < end - first; ++r)
            same = digestsOf[at->second][r] == order[first + r]->digest;
        for (std::size_t r = 0; r < end - first; ++r) {
            QStringList values;
            values.reserve(tableColumns.size());
            // Every column starts as Unread, so the rows of a run that disagrees differ from
            // whatever the import writes.
            for (qsizetype c = 0; c < tableColumns.size(); ++c) values.append(Unread());
            if (same) {
                for (std::size_t c = 0; c < places.size(); ++c) {
                    if (places[c] >= 0) values[places[c]] = (*expected)[r].value(qsizetype(c));
                }
            }
            // The key column holds the text as stored, so later folding by Add and Remember meets
            // the server's spelling.
            values[known.keyIndex] = text;
            const qint64 rowid = order[first + r]->rowid;
            known.byKey[key].push_back(rowid);
            known.rows[rowid] = std::move(values);
        }
    }
    // The texts of one key came one after the other: their rows go in rowid order.
    for (auto& [key, rowids] : known.byKey) {
        if (rowids.size() > 1) std::sort(rowids.begin(), rowids.end());
    }
    known.fetched = true;
}

// An expected key is served whether or not it was fetched or has a stored row; the Table found by
// table name must also be for this column name, compared exactly.
bool KnownRows::Serves(const LookupIndex::Column& column, const QString& key) const {
    const Table* known = Of(column.table);
    return known && known->column.column == column.column &&
           known->expected.count(CaseBlindCollation::Key(key));
}

bool KnownRows::Fetched(const QString& table) const {
    const Table* known = Of(table);
    return known && known->fetched;
}

// Finds the Table by table name alone and leaves the column check to Serves; an unknown key gives
// no rows.
std::vector<Recordset::Row> KnownRows::Rows(const LookupIndex::Column& column,
                                            const QString& key) const {
    std::vector<Recordset::Row> rows;
    const Table* known = Of(column.table);
    if (!known) return rows;
    const auto found = known->byKey.find(CaseBlindCollation::Key(key));
    if (found == known->byKey.end()) return rows;
    for (const qint64 rowid : found->second) {
        Recordset::Row row;
        row.rowid = rowid;
        // at() relies on Add and Remember keeping a row in rows for each rowid in byKey.
        row.values = known->rows.at(rowid);
        rows.push_back(std::move(row));
    }
    return rows;
}

void KnownRows::Add(Table& known, qint64 rowid, QStringList values) {
    const std::u32string key = CaseBlindCollation::Key(values.value(known.keyIndex));
    // A row whose key is not expected is dropped, so rows holds only what some lookup may ask for.
    if (!known.expected.count(key)) return;
    known.byKey[key].push_back(rowid);
    known.rows[rowid] = std::move(values);
}

void KnownRows::Remember(RowWrite kind, const QString& table, qint64 rowid,
                         const QStringList& columns, const QStringList& values,
                         const QStringList& tableColumns) {
    Table* known = Of(table);
    if (!known || !known->fetched) return;  // a fetch reads it from the library
    if (kind == RowWrite::Insert) {
        // An inserted row is widened to the table's columns: each written value goes to its
        // column, the rest stay empty, and a column the table lacks is dropped. Writing (name) =
        // (Ice) into (id, name, school) gives ("", Ice, "").
        QStringList row;
        row.reserve(tableColumns.size());
        for (qsizetype i = 0; i < tableColumns.size(); ++i) row.append(QString());
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const int at = IndexOf(tableColumns, columns[i]);
            if (at >= 0) row[at] = values.value(i);
        }
        Add(*known, rowid, std::move(row));
        return;
    }
    const auto stored = known->rows.find(rowid);
    // A write to a row that is not held, one whose key was never expected, changes nothing.
    if (stored == known->rows.end()) return;
    // The key is folded before the values change, so leave finds the rowid in the bucket it sits
    // in; an emptied bucket stays in byKey.
    const std::u32string before = CaseBlindCollation::Key(stored->second.value(known->keyIndex));
    const auto leave = [known, &before, rowid] {
        std::vector<qint64>& bucket = known->byKey[before];
        bucket.erase(std::remove(bucket.begin(), bucket.end(), rowid), bucket.end());
    };
    if (kind == RowWrite::Delete) {
        leave();
        known->rows.erase(stored);
        return;
    }
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const int at = IndexOf(tableColumns, columns[i]);
        if (at >= 0) stored->second[at] = values.value(i);
    }
    const std::u32string after = CaseBlindCollation::Key(stored->second.value(known->keyIndex));
    // With the same folded key, the row keeps its place in its bucket.
    if (after == before) return;
    leave();
    QStringList row = std::move(stored->second);
    known->rows.erase(stored);
    // Add files the row at the end of its new key's rowids, or drops it when that key is not
    // expected.
    Add(*known, rowid, std::move(row));
}

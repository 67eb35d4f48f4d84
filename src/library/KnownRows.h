// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/Recordset.h"
#include "library/RowWrite.h"
#include "library/engine/DbPipeline.h"
#include "library/engine/LookupIndex.h"

#include <QString>
#include <QStringList>

#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The rows an import is about to look up, by lookup column and expected key,
// fetched from the library once and then kept as the import leaves them, so
// that each lookup is served from memory.
class KnownRows {
public:
    // The lookups by column of the import about to run; each key once,
    // compared as the library compares. With keyOnly the rows are fetched with
    // their key column alone (the others empty): for an import that asks only
    // whether a row is there.
    void Expect(const LookupIndex::Column& column, const QStringList& keys, bool keyOnly);
    // The same, for an import that expects the rows of keys[i] to hold rows[i]
    // (each row the values of columns, in rowid order): the rows are then
    // fetched as digests (DbPipeline::QueueDigests). Where a key's digest
    // agrees, its rows are taken to hold those values; where it differs, they
    // hold their key and Unread() in every other column, which the import
    // finds different from what it writes and so writes whole.
    // The digests are pipeline's (RowDigest), which must outlive these rows.
    void Expect(const LookupIndex::Column& column, const QStringList& keys,
                const QStringList& columns, const std::vector<std::vector<QStringList>>& rows,
                const DbPipeline& pipeline);
    // A value not read from the library: it holds the character U+0000, which
    // a server cannot store, so it equals no stored value.
    static const QString& Unread();
    bool IsEmpty() const { return m_tables.empty(); }
    // No lookup is expected any more.
    void Clear() { m_tables.clear(); }
    // The rows are to be fetched again at the next lookup.
    void Forget();
    // Drops the rows held, before they are fetched again.
    void DropRows();

    // The lookup columns, in the order they were expected.
    std::size_t Count() const { return m_tables.size(); }
    const LookupIndex::Column& Column(std::size_t i) const { return m_tables[i].column; }
    // The keys the rows of column i are fetched for: those a server can hold.
    QStringList KeysToFetch(std::size_t i) const;
    // Whether the rows of column i are fetched with their key column alone.
    bool KeyOnly(std::size_t i) const { return m_tables[i].keyOnly; }
    // The columns the rows of column i are fetched as digests of; none where
    // they are fetched whole.
    const QStringList& DigestColumns(std::size_t i) const { return m_tables[i].digestColumns; }
    // Takes the fetched rows of column i, whose table has those columns (the
    // key column alone where KeyOnly).
    void Take(std::size_t i, const QStringList& tableColumns,
              const std::vector<DbPipeline::Row>& rows);
    // Takes the fetched digests of column i, whose table has those columns.
    void TakeDigests(std::size_t i, const QStringList& tableColumns,
                     const std::vector<DbPipeline::Digest>& digests);

    // Whether the lookup of key by column is served from these rows.
    bool Serves(const LookupIndex::Column& column, const QString& key) const;
    // Whether the rows of the table were fetched and are kept current.
    bool Fetched(const QString& table) const;
    // The rows whose lookup column equals key, in the order they were stored.
    std::vector<Recordset::Row> Rows(const LookupIndex::Column& column, const QString& key) const;

    // Keeps the fetched rows current with a write to a table of tableColumns.
    void Remember(RowWrite kind, const QString& table, qint64 rowid, const QStringList& columns,
                  const QStringList& values, const QStringList& tableColumns);

    // A column's place among a table's columns: its exact name, else ignoring case; -1 if none.
    static int IndexOf(const QStringList& columns, const QString& column);

private:
    // The rows of one lookup column's expected keys, as the import has left them.
    struct Table {
        LookupIndex::Column column;
        QStringList keys;
        std::unordered_set<std::u32string> expected;
        int keyIndex = -1;  // of the column in the table's columns
        bool keyOnly = false;
        bool fetched = false;
        QStringList digestColumns;
        // The rows expected of each key, by its place in expectedRows, and
        // their digests in the same places.
        std::unordered_map<std::u32string, std::size_t> expectedAt;
        std::shared_ptr<const std::vector<std::vector<QStringList>>> expectedRows;
        std::shared_future<std::vector<std::vector<QByteArray>>> expectedDigests;
        std::unordered_map<std::u32string, std::vector<qint64>> byKey;  // rowids in order
        std::unordered_map<qint64, QStringList> rows;                   // every column
    };
    Table* Of(const QString& table);
    const Table* Of(const QString& table) const;
    static void Add(Table& known, qint64 rowid, QStringList values);
    // Sets where the key column is among the fetched table's columns; throws
    // DbError when the table has none of that name.
    static void FindKey(Table& known, const QStringList& tableColumns);

    std::vector<Table> m_tables;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/Database.h"

#include "library/engine/CaseBlindCollation.h"
#include "library/engine/DbConnection.h"
#include "library/engine/DbError.h"
#include "library/engine/DbPipeline.h"
#include "library/engine/DbStatement.h"
#include "library/engine/LibrarySchema.h"

#include <algorithm>

namespace {

// Leaves a shared statement ready for its next use, however the current one ends.
class StatementUse {
public:
    explicit StatementUse(DbStatement& statement) : m_statement(statement) {}
    ~StatementUse() { m_statement.Reset(); }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    DbStatement* operator->() { return &m_statement; }
    DbStatement& operator*() { return m_statement; }

private:
    DbStatement& m_statement;
};

// The column of a table's rows that names what they belong to, and whether
// that is a spell or a spellbook; empty for a table of neither.
std::pair<QString, QString> OwnerOf(const QString& table) {
    if (table == LookupIndex::SpellName().table || table == LookupIndex::SchoolSpell().table)
        return {QStringLiteral("spell"), LookupIndex::SpellName().column};
    if (table == LookupIndex::BookHeader().table)
        return {QStringLiteral("spellbook"), LookupIndex::BookHeader().column};
    if (table == LookupIndex::BookList().table)
        return {QStringLiteral("spellbook"), LookupIndex::BookList().column};
    return {};
}

// A column as a message names it.
QString FieldName(const QString& table, const QString& column) {
    const LibrarySchema::Table* described = LibrarySchema::Named(table);
    return described ? described->Shown(column) : column;
}

int IndexOf(const QStringList& columns, const QString& column) {
    const qsizetype exact = columns.indexOf(column);
    if (exact >= 0) return int(exact);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0) return int(i);
    }
    return -1;
}

}  // namespace

Database::WriteHook Database::s_writeHook;

Database::Database(std::unique_ptr<DbConnection> connection)
    : m_connection(std::move(connection)), m_pipeline(DbPipeline::For(*m_connection)) {}

Database::~Database() = default;

void Database::SetWriteHook(WriteHook hook) { s_writeHook = std::move(hook); }

DbStatement& Database::WriteStatementFor(Write kind, const QString& table,
                                         const QStringList& columns) {
    for (const WriteStatement& known : m_writeStatements) {
        if (known.kind == kind && known.table == table && known.columns == columns) {
            return *known.statement;
        }
    }
    QString sql;
    if (kind == Write::Delete) {
        sql = QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(DbConnection::Quote(table));
    } else if (kind == Write::Insert) {
        QStringList quoted;
        QStringList places;
        for (int i = 0; i < columns.size(); ++i) {
            quoted.append(DbConnection::Quote(columns[i]));
            places.append(u'?' + QString::number(i + 1));
        }
        sql = columns.isEmpty()
                  ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(DbConnection::Quote(table))
                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(DbConnection::Quote(table), quoted.join(u", "), places.join(u", "));
        sql += m_connection->InsertTail();
    } else {
        QStringList sets;
        for (int i = 0; i < columns.size(); ++i) {
            sets.append(DbConnection::Quote(columns[i]) + QStringLiteral(" = ?") +
                        QString::number(i + 1));
        }
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                  .arg(DbConnection::Quote(table), sets.join(u", "))
                  .arg(columns.size() + 1);
    }
    DbStatement& statement = m_connection->Prepared(sql);
    m_writeStatements.push_back({kind, table, columns, &statement});
    return statement;
}

std::unique_ptr<Recordset> Database::OpenRecordset(const QString& sql, RecordsetType type,
                                                   const QStringList& values) {
    if (type == RecordsetType::Table) return OpenTable(sql);
    if (m_defer && !m_log.empty()) Sync();  // the statement must see them
    StatementUse statement(m_connection->Prepared(sql));
    for (int i = 0; i < values.size(); ++i) statement->Bind(i + 1, values[i]);

    const int count = statement->ColumnCount();
    const int first = type == RecordsetType::Dynaset ? 1 : 0;
    QString table;
    if (type == RecordsetType::Dynaset) {
        table = count > 0 ? statement->ColumnTableName(0) : QString();
        bool oneTable =
            !table.isEmpty() && m_connection->IsRowid(table, statement->ColumnOriginName(0));
        for (int c = 1; oneTable && c < count; ++c) {
            oneTable = statement->ColumnTableName(c) == table;
        }
        if (!oneTable) {
            throw DbError(DbError::Misuse,
                          QStringLiteral("An updatable cursor needs a statement over one table "
                                         "whose first column is its rowid"));
        }
    }
    QStringList columns;
    for (int c = first; c < count; ++c) columns.append(statement->ColumnName(c));

    std::vector<Recordset::Row> rows;
    while (statement->Step()) {
        Recordset::Row row;
        if (first == 1) row.rowid = statement->ColumnInt64(0);
        row.values.reserve(count - first);
        for (int c = first; c < count; ++c) row.values.append(statement->ColumnText(c));
        rows.push_back(std::move(row));
    }
    return std::make_unique<Recordset>(*this, type, table, columns, std::move(rows));
}

std::unique_ptr<Recordset> Database::OpenTable(const QString& table) {
    return std::make_unique<Recordset>(*this, RecordsetType::Table, table, TableColumns(table),
                                       std::vector<Recordset::Row>{});
}

const QStringList& Database::TableColumns(const QString& table) {
    auto known = m_tableColumns.constFind(table);
    if (known == m_tableColumns.constEnd()) {
        // Preparing a statement over the table checks that it is there.
        const std::unique_ptr<DbStatement> statement = m_connection->Prepare(
            QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(DbConnection::Quote(table)));
        QStringList columns;
        for (int c = 0; c < statement->ColumnCount(); ++c) {
            // A row number the engine keeps in a column of its own is not the user's.
            if (statement->ColumnName(c) != u"rowid") columns.append(statement->ColumnName(c));
        }
        known = m_tableColumns.insert(table, columns);
    }
    return *known;
}

void Database::BeforeWrite(const QString& table, const QStringList& columns,
                           const QStringList& values) {
    if (s_writeHook) s_writeHook(table, values);
    if (!m_pipeline) return;
    // The server's text cannot hold it, and a text value would end there
    // without a word: refused, naming the spell and the field.
    for (qsizetype i = 0; i < values.size() && i < columns.size(); ++i) {
        if (!values[i].contains(QChar(0))) continue;
        const auto [kind, nameColumn] = OwnerOf(table);
        const QString holds = QStringLiteral(
            "holds the character U+0000 (NUL), which a library on a server cannot "
            "store.");
        if (kind.isEmpty()) {
            throw DbError(DbError::Constraint, QStringLiteral("A row of \"%1\" cannot be stored: "
                                                              "its %2 %3")
                                                   .arg(table, columns[i], holds));
        }
        const int at = IndexOf(columns, nameColumn);
        QString name = at >= 0 ? values[at] : QString();
        name.replace(QChar(0), QChar(0x2400));  // the symbol for NUL, where it stood
        throw DbError(DbError::Constraint,
                      QStringLiteral("The %1 \"%2\" cannot be stored: its %3 %4")
                          .arg(kind, name, FieldName(table, columns[i]), holds));
    }
}

qint64 Database::InsertRow(const QString& table, const QStringList& columns,
                           const QStringList& values) {
    BeforeWrite(table, columns, values);
    qint64 rowid = 0;
    if (m_defer) {
        rowid = m_nextStandIn--;
        m_log.push_back({Write::Insert, table, rowid, columns, values});
    } else {
        StatementUse statement(WriteStatementFor(Write::Insert, table, columns));
        for (int i = 0; i < values.size(); ++i) statement->Bind(i + 1, values[i]);
        rowid = m_connection->StepInsert(*statement);
    }
    RememberWrite(Write::Insert, table, rowid, columns, values);
    return rowid;
}

void Database::UpdateRow(const QString& table, qint64 rowid, const QStringList& columns,
                         const QStringList& values) {
    if (columns.isEmpty()) return;
    BeforeWrite(table, columns, values);
    if (m_defer) {
        m_log.push_back({Write::Update, table, rowid, columns, values});
    } else {
        StatementUse statement(WriteStatementFor(Write::Update, table, columns));
        for (int i = 0; i < values.size(); ++i) statement->Bind(i + 1, values[i]);
        statement->BindInt64(static_cast<int>(columns.size()) + 1, rowid);
        statement->Step();
    }
    RememberWrite(Write::Update, table, rowid, columns, values);
}

void Database::DeleteRow(const QString& table, qint64 rowid) {
    BeforeWrite(table, {}, {});
    if (m_defer) {
        m_log.push_back({Write::Delete, table, rowid, {}, {}});
    } else {
        StatementUse statement(WriteStatementFor(Write::Delete, table, {}));
        statement->BindInt64(1, rowid);
        statement->Step();
    }
    RememberWrite(Write::Delete, table, rowid, {}, {});
}

// Lookups served from memory.

void Database::ExpectLookups(const LookupIndex::Column& column, const QStringList& keys) {
    // Without a network a lookup in the stored index costs less than keeping
    // the rows current in memory: each lookup asks the engine, as it comes.
    if (!m_pipeline) return;
    KnownTable known;
    known.column = column;
    for (const QString& key : keys) {
        if (known.expected.insert(CaseBlindCollation::Key(key)).second) known.keys.append(key);
    }
    m_known.push_back(std::move(known));
}

Database::KnownTable* Database::Known(const QString& table) {
    for (KnownTable& known : m_known) {
        if (known.column.table == table) return &known;
    }
    return nullptr;
}

void Database::ForgetKnownRows() {
    for (KnownTable& known : m_known) {
        known.fetched = false;
        known.byKey.clear();
        known.rows.clear();
    }
}

void Database::EndLookups() {
    m_known.clear();
    m_defer = false;
    m_logBase += m_log.size();
    m_log.clear();
    if (m_pipeline) m_pipeline->Forget();
}

int Database::KeyIndex(const KnownTable& known) {
    const int index = IndexOf(TableColumns(known.column.table), known.column.column);
    if (index < 0) {
        throw DbError(
            DbError::Failed,
            QStringLiteral("Item not found in this collection: %1").arg(known.column.column));
    }
    return index;
}

void Database::Remember(KnownTable& known, qint64 rowid, QStringList values) {
    const std::u32string key = CaseBlindCollation::Key(values.value(known.keyIndex));
    if (!known.expected.count(key)) return;
    known.byKey[key].push_back(rowid);
    known.rows[rowid] = std::move(values);
}

void Database::FetchKnownRows() {
    for (KnownTable& known : m_known) {
        known.byKey.clear();
        known.rows.clear();
    }
    // The writes not yet sent go first, so that the rows read include them.
    QueueWrites();
    std::vector<int> handles;
    for (KnownTable& known : m_known) {
        // A key the server cannot hold matches nothing it holds.
        QStringList keys = known.keys;
        keys.removeIf([](const QString& key) { return key.contains(QChar(0)); });
        handles.push_back(
            m_pipeline->QueueCandidates(known.column.table, known.column.column, keys));
    }
    m_sendFailed = false;
    try {
        m_pipeline->Send(m_defer, false);
    } catch (...) {
        m_sendFailed = true;
        throw;
    }
    for (std::size_t t = 0; t < m_known.size(); ++t) {
        KnownTable& known = m_known[t];
        // The statement told the table's columns: no need to ask again.
        if (!m_tableColumns.contains(known.column.table))
            m_tableColumns.insert(known.column.table, m_pipeline->CandidateColumns(handles[t]));
        known.keyIndex = KeyIndex(known);
        for (const DbPipeline::Row& row : m_pipeline->Candidates(handles[t]))
            Remember(known, row.rowid, row.values);
        known.fetched = true;
    }
}

std::unique_ptr<Recordset> Database::OpenLookup(const LookupIndex::Column& column,
                                                const QString& what, const QString& tail,
                                                RecordsetType type, const QString& key) {
    KnownTable* known = Known(column.table);
    const std::u32string folded = CaseBlindCollation::Key(key);
    if (known && known->column.column == column.column && known->expected.count(folded)) {
        if (!known->fetched) FetchKnownRows();
        std::vector<Recordset::Row> rows;
        const auto found = known->byKey.find(folded);
        if (found != known->byKey.end()) {
            for (const qint64 rowid : found->second) {
                Recordset::Row row;
                row.rowid = rowid;
                row.values = known->rows.at(rowid);
                rows.push_back(std::move(row));
            }
        }
        return std::make_unique<Recordset>(*this, type, column.table, TableColumns(column.table),
                                           std::move(rows));
    }
    if (m_pipeline && key.contains(QChar(0))) {
        // The server cannot hold the key, so it holds no row equal to it.
        return std::make_unique<Recordset>(*this, type, column.table, TableColumns(column.table),
                                           std::vector<Recordset::Row>{});
    }
    std::unique_ptr<Recordset> rows = OpenRecordset(
        LookupIndex::Select(*m_connection, column, what, tail), type, LookupIndex::Values(key));
    rows->KeepEqual(column.column, key);
    return rows;
}

void Database::RememberWrite(Write kind, const QString& table, qint64 rowid,
                             const QStringList& columns, const QStringList& values) {
    KnownTable* known = Known(table);
    if (!known || !known->fetched) return;  // a fetch reads it from the library
    if (kind == Write::Insert) {
        QStringList row;
        const QStringList& all = TableColumns(table);
        row.reserve(all.size());
        for (qsizetype i = 0; i < all.size(); ++i) row.append(QString());
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const int at = IndexOf(all, columns[i]);
            if (at >= 0) row[at] = values.value(i);
        }
        Remember(*known, rowid, std::move(row));
        return;
    }
    const auto stored = known->rows.find(rowid);
    if (stored == known->rows.end()) return;
    const std::u32string before = CaseBlindCollation::Key(stored->second.value(known->keyIndex));
    const auto leave = [known, &before, rowid] {
        std::vector<qint64>& bucket = known->byKey[before];
        bucket.erase(std::remove(bucket.begin(), bucket.end(), rowid), bucket.end());
    };
    if (kind == Write::Delete) {
        leave();
        known->rows.erase(stored);
        return;
    }
    const QStringList& all = TableColumns(table);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const int at = IndexOf(all, columns[i]);
        if (at >= 0) stored->second[at] = values.value(i);
    }
    const std::u32string after = CaseBlindCollation::Key(stored->second.value(known->keyIndex));
    if (after == before) return;
    leave();
    QStringList row = std::move(stored->second);
    known->rows.erase(stored);
    Remember(*known, rowid, std::move(row));
}

// Deferred writes.

void Database::DropWritesFrom(quint64 mark) {
    if (mark < m_logBase) return;
    m_log.resize(std::min<std::size_t>(m_log.size(), std::size_t(mark - m_logBase)));
}

void Database::QueueWrites() {
    if (m_log.empty()) return;
    // Each table's writes become a few statements of many rows that leave what
    // the writes one by one would: its deletes, its updates (the last value of
    // each column), then its new rows in order. A row added here and changed or
    // deleted later is sent as it ends up, or not at all.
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
    struct TableWrites {
        std::vector<qint64> deletes;
        std::vector<Update> updates;
        std::unordered_map<qint64, std::size_t> updateAt;
        std::vector<Insert> inserts;
        std::unordered_map<qint64, std::size_t> insertAt;
    };
    const auto merge = [](QStringList& columns, QStringList& values, const QStringList& newColumns,
                          const QStringList& newValues) {
        for (qsizetype i = 0; i < newColumns.size(); ++i) {
            const qsizetype at = columns.indexOf(newColumns[i]);
            if (at >= 0) {
                values[at] = newValues.value(i);
            } else {
                columns.append(newColumns[i]);
                values.append(newValues.value(i));
            }
        }
    };
    QStringList order;
    for (const LibrarySchema::Table& table : LibrarySchema::Tables()) order.append(table.name);
    QHash<QString, TableWrites> tables;
    for (DeferredWrite& write : m_log) {
        if (!order.contains(write.table)) order.append(write.table);
        TableWrites& t = tables[write.table];
        if (write.kind == Write::Insert) {
            t.insertAt[write.rowid] = t.inserts.size();
            t.inserts.push_back({write.rowid, std::move(write.columns), std::move(write.values)});
            continue;
        }
        if (write.rowid < 0) {
            const auto at = t.insertAt.find(write.rowid);
            if (at == t.insertAt.end()) {
                throw DbError(DbError::Misuse,
                              QStringLiteral("A row added before it was sent was changed after."));
            }
            Insert& insert = t.inserts[at->second];
            if (write.kind == Write::Delete)
                insert.deleted = true;
            else
                merge(insert.columns, insert.values, write.columns, write.values);
            continue;
        }
        if (write.kind == Write::Delete) {
            t.deletes.push_back(write.rowid);
            const auto at = t.updateAt.find(write.rowid);
            if (at != t.updateAt.end()) t.updates[at->second].columns.clear();
            continue;
        }
        const auto at = t.updateAt.find(write.rowid);
        if (at == t.updateAt.end()) {
            t.updateAt[write.rowid] = t.updates.size();
            t.updates.push_back({write.rowid, std::move(write.columns), std::move(write.values)});
        } else {
            Update& update = t.updates[at->second];
            merge(update.columns, update.values, write.columns, write.values);
        }
    }
    m_logBase += m_log.size();
    m_log.clear();

    for (const QString& table : order) {
        const auto found = tables.find(table);
        if (found == tables.end()) continue;
        TableWrites& t = *found;
        m_pipeline->QueueDelete(table, t.deletes);
        // Runs of rows with the same columns, each one statement.
        for (std::size_t i = 0; i < t.updates.size();) {
            const QStringList& columns = t.updates[i].columns;
            std::vector<qint64> rowids;
            std::vector<QStringList> rows;
            std::size_t j = i;
            for (; j < t.updates.size() && t.updates[j].columns == columns; ++j) {
                rowids.push_back(t.updates[j].rowid);
                rows.push_back(std::move(t.updates[j].values));
            }
            m_pipeline->QueueUpdate(table, columns, rowids, rows);
            i = j;
        }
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
            m_pipeline->QueueInsert(table, columns, rows);
            i = j;
        }
    }
}

void Database::SendWrites(bool release) {
    if (!m_pipeline) return;
    m_sendFailed = false;
    try {
        QueueWrites();
        m_pipeline->Send(true, release);
    } catch (...) {
        m_sendFailed = true;
        throw;
    }
}

void Database::Sync() {
    if (m_known.empty()) {
        SendWrites(false);
        return;
    }
    // The rows known so far name rows by numbers that stand in for them until
    // sent; read again with the writes, in the same exchange.
    FetchKnownRows();
}

bool Database::UndoSent() {
    m_logBase += m_log.size();
    m_log.clear();
    ForgetKnownRows();
    return m_pipeline && m_pipeline->Undo();
}

void Database::DiscardWrites() {
    m_logBase += m_log.size();
    m_log.clear();
    ForgetKnownRows();
    if (m_pipeline) m_pipeline->Forget();
}

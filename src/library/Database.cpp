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
    // Holds only a reference, and the same prepared statement is reused by later calls, so the
    // guard must not outlive it.
    explicit StatementUse(DbStatement& statement) : m_statement(statement) {}
    // Reset runs in the destructor, so it also runs when Bind or Step throws. Without it, the next
    // write on the same table and columns would find the shared statement still mid-run.
    ~StatementUse() { m_statement.Reset(); }
    // Copying is deleted so that one use resets the statement exactly once.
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
    // Rows of the spell-name table and of the school-spell table both belong to a spell, and both
    // are named through the spell-name lookup's column.
    if (table == LookupIndex::SpellName().table || table == LookupIndex::SchoolSpell().table)
        return {QStringLiteral("spell"), LookupIndex::SpellName().column};
    // Spellbook header and list rows each name their spellbook through their own lookup column.
    if (table == LookupIndex::BookHeader().table)
        return {QStringLiteral("spellbook"), LookupIndex::BookHeader().column};
    if (table == LookupIndex::BookList().table)
        return {QStringLiteral("spellbook"), LookupIndex::BookList().column};
    // An empty kind makes BeforeWrite's message name the table and the raw column instead of an
    // owner.
    return {};
}

// A column as a message names it.
QString FieldName(const QString& table, const QString& column) {
    // Falls back to the raw column name when the schema does not describe the table.
    const LibrarySchema::Table* described = LibrarySchema::Named(table);
    return described ? described->Shown(column) : column;
}

}  // namespace

// One hook serves every Database in the process. It is empty by default, and then BeforeWrite
// calls nothing.
Database::WriteHook Database::s_writeHook;

// m_pipeline is declared after m_connection, so it is built from an already set connection. A null
// pipeline marks an engine without one, which turns off deferral, memory lookups and the NUL
// check.
Database::Database(std::unique_ptr<DbConnection> connection)
    : m_connection(std::move(connection)), m_pipeline(DbPipeline::For(*m_connection)) {}

// Defined here, where DbConnection and DbPipeline are complete, so the unique_ptr members can be
// destroyed.
Database::~Database() = default;

// Replaces any earlier hook, and an empty function turns it off.
void Database::SetWriteHook(WriteHook hook) { s_writeHook = std::move(hook); }

DbStatement& Database::WriteStatementFor(RowWrite kind, const QString& table,
                                         const QStringList& columns) {
    // Matches kind, table and the exact column list in order, so the same columns in another order
    // prepare a second statement.
    for (const WriteStatement& known : m_writeStatements) {
        if (known.kind == kind && known.table == table && known.columns == columns) {
            return *known.statement;
        }
    }
    QString sql;
    if (kind == RowWrite::Delete) {
        sql = QStringLiteral("DELETE FROM %1 WHERE rowid = ?1")
                  .arg(LibrarySchema::Qualified(*m_connection, table));
    } else if (kind == RowWrite::Insert) {
        // With columns a and b the insert becomes (a, b) VALUES (?1, ?2), each name passed through
        // Quote; the values bind by position.
        QStringList quoted;
        QStringList places;
        for (int i = 0; i < columns.size(); ++i) {
            quoted.append(DbConnection::Quote(columns[i]));
            places.append(u'?' + QString::number(i + 1));
        }
        // With no columns the row gets every column's default.
        sql = columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES")
                                      .arg(LibrarySchema::Qualified(*m_connection, table))
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(LibrarySchema::Qualified(*m_connection, table),
                                           quoted.join(u", "), places.join(u", "));
        sql += m_connection->InsertTail();
    } else {
        // Values take ?1 to ?n and the rowid takes ?n+1. Columns a and b give SET a = ?1, b = ?2
        // WHERE rowid = ?3, which is what UpdateRow binds.
        QStringList sets;
        for (int i = 0; i < columns.size(); ++i) {
            sets.append(DbConnection::Quote(columns[i]) + QStringLiteral(" = ?") +
                        QString::number(i + 1));
        }
        // The first arg fills %1 and %2, and the second fills the lowest placeholder left, %3,
        // with the column count plus one.
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                  .arg(LibrarySchema::Qualified(*m_connection, table), sets.join(u", "))
                  .arg(columns.size() + 1);
    }
    // Only a pointer is cached, so later calls rely on the statement Prepared returned staying
    // valid.
    DbStatement& statement = m_connection->Prepared(sql);
    m_writeStatements.push_back({kind, table, columns, &statement});
    return statement;
}

std::unique_ptr<Recordset> Database::OpenRecordset(const QString& sql, RecordsetType type,
                                                   const QStringList& values) {
    // For a Table cursor, sql is a table name, not a statement, and values are ignored.
    if (type == RecordsetType::Table) return OpenTable(sql);
    // Unsent deferred writes would be missing from the server's answer, so Sync sends them, with a
    // refetch of known rows, before this statement runs.
    if (m_defer && !m_writes.IsEmpty()) Sync();  // the statement must see them
    StatementUse statement(m_connection->Prepared(sql));
    for (int i = 0; i < values.size(); ++i) statement->Bind(i + 1, values[i]);

    // Run first: a server then tells the columns with the rows.
    bool more = statement->Step();
    // The column count is read only after the first Step, because a server tells the columns along
    // with the rows.
    const int count = statement->ColumnCount();
    // A Dynaset's column 0 carries the rowid and is not a user column, so names and values start
    // at index 1.
    const int first = type == RecordsetType::Dynaset ? 1 : 0;
    QString table;
    // A Dynaset writes its rows back, so every column must come from one table and column 0 must
    // be that table's rowid; otherwise Misuse is thrown before any row is read. SELECT rowid, x
    // FROM t passes, SELECT x, rowid FROM t does not.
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
    // All rows are copied into memory now, and the guard resets the statement when the function
    // returns, so the cursor never holds the statement.
    for (; more; more = statement->Step()) {
        Recordset::Row row;
        // The rowid is kept apart so that row.values lines up with columns.
        if (first == 1) row.rowid = statement->ColumnInt64(0);
        row.values.reserve(count - first);
        for (int c = first; c < count; ++c) row.values.append(statement->ColumnText(c));
        rows.push_back(std::move(row));
    }
    // table stays empty for every type but Dynaset.
    return std::make_unique<Recordset>(*this, type, table, columns, std::move(rows));
}

// Starts with no rows; appending needs only the column names.
std::unique_ptr<Recordset> Database::OpenTable(const QString& table) {
    return std::make_unique<Recordset>(*this, RecordsetType::Table, table, TableColumns(table),
                                       std::vector<Recordset::Row>{});
}

const QStringList& Database::TableColumns(const QString& table) {
    // Cached per table for the Database's life, so each table's columns are asked at most once,
    // whether here or by FetchKnownRows.
    auto known = m_tableColumns.constFind(table);
    if (known == m_tableColumns.constEnd()) {
        // Running a statement over the table checks that it is there; its
        // empty result tells the columns.
        const std::unique_ptr<DbStatement> statement =
            m_connection->Prepare(QStringLiteral("SELECT * FROM %1 LIMIT 0")
                                      .arg(LibrarySchema::Qualified(*m_connection, table)));
        // If Prepare or Step throws, nothing is cached, and a later call tries again.
        statement->Step();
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
    // The hook runs before any check, on every engine, and can throw to fail the write before
    // anything is queued or written.
    if (s_writeHook) s_writeHook(table, values);
    // Without a pipeline, values with NUL go to the engine unchecked.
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
        // The name is empty when the write does not include the name column, as in an update of
        // other columns only. A name Fire, NUL, ball shows as Fire␀ball.
        const int at = KnownRows::IndexOf(columns, nameColumn);
        QString name = at >= 0 ? values[at] : QString();
        name.replace(QChar(0), QChar(0x2400));  // the symbol for NUL, where it stood
        throw DbError(DbError::Constraint,
                      QStringLiteral("The %1 \"%2\" cannot be stored: its %3 %4")
                          .arg(kind, name, FieldName(table, columns[i]), holds));
    }
}

qint64 Database::InsertRow(const QString& table, const QStringList& columns,
                           const QStringList& values) {
    // When BeforeWrite throws, nothing is queued or written and the known rows stay as they were.
    BeforeWrite(table, columns, values);
    qint64 rowid = 0;
    if (m_defer) {
        rowid = m_writes.NextStandIn();
        m_writes.Add(RowWrite::Insert, table, rowid, columns, values);
    } else {
        StatementUse statement(WriteStatementFor(RowWrite::Insert, table, columns));
        for (int i = 0; i < values.size(); ++i) statement->Bind(i + 1, values[i]);
        // StepInsert gives the new row's rowid, which the caller then uses for updates and
        // deletes.
        rowid = m_connection->StepInsert(*statement);
    }
    RememberWrite(RowWrite::Insert, table, rowid, columns, values);
    return rowid;
}

void Database::UpdateRow(const QString& table, qint64 rowid, const QStringList& columns,
                         const QStringList& values) {
    // An update of no columns does nothing at all: no hook, no write and no known-row change. It
    // would otherwise build an UPDATE with an empty SET.
    if (columns.isEmpty()) return;
    BeforeWrite(table, columns, values);
    if (m_defer) {
        m_writes.Add(RowWrite::Update, table, rowid, columns, values);
    } else {
        StatementUse statement(WriteStatementFor(RowWrite::Update, table, columns));
        for (int i = 0; i < values.size(); ++i) statement->Bind(i + 1, values[i]);
        // The rowid binds after the values, at ?n+1, matching the update statement's layout.
        statement->BindInt64(static_cast<int>(columns.size()) + 1, rowid);
        statement->Step();
    }
    RememberWrite(RowWrite::Update, table, rowid, columns, values);
}

void Database::DeleteRow(const QString& table, qint64 rowid) {
    // A delete still calls the hook, with no values, so a test can also stop at a delete.
    BeforeWrite(table, {}, {});
    if (m_defer) {
        m_writes.Add(RowWrite::Delete, table, rowid, {}, {});
    } else {
        StatementUse statement(WriteStatementFor(RowWrite::Delete, table, {}));
        statement->BindInt64(1, rowid);
        statement->Step();
    }
    RememberWrite(RowWrite::Delete, table, rowid, {}, {});
}

// Lookups served from memory.

void Database::ExpectLookups(const LookupIndex::Column& column, const QStringList& keys,
                             bool keyOnly) {
    // Without a network a lookup in the stored index costs less than keeping
    // the rows current in memory: each lookup asks the engine, as it comes.
    if (!m_pipeline) return;
    // Keys are only recorded here; their rows are fetched at the first served lookup, inside the
    // transaction.
    m_known.Expect(column, keys, keyOnly);
}

void Database::ExpectLookups(const LookupIndex::Column& column, const QStringList& keys,
                             const QStringList& columns,
                             const std::vector<std::vector<QStringList>>& rows) {
    if (!m_pipeline) return;
    // Without a pipeline the expected rows are dropped, and each lookup goes to the engine.
    m_known.Expect(column, keys, columns, rows, *m_pipeline);
}

void Database::ForgetKnownRows() { m_known.Forget(); }

// Unsent writes are dropped here, not sent, so an import that keeps them must call SendWrites
// first. Deferral is switched off too.
void Database::EndLookups() {
    m_known.Clear();
    m_defer = false;
    m_writes.Clear();
    if (m_pipeline) m_pipeline->Forget();
}

void Database::FetchKnownRows() {
    m_known.DropRows();
    // The writes not yet sent go first, so that the rows read include them.
    m_writes.QueueOn(*m_pipeline);
    std::vector<int> handles;
    // -1 marks a table whose columns need no separate read.
    std::vector<int> columnHandles(m_known.Count(), -1);
    for (std::size_t t = 0; t < m_known.Count(); ++t) {
        const LookupIndex::Column& column = m_known.Column(t);
        // Without digest columns a plain read fetches the keys' rows, or only their keys when
        // keyOnly is set.
        if (m_known.DigestColumns(t).isEmpty()) {
            handles.push_back(m_pipeline->QueueCandidates(
                column.table, column.column, m_known.KeysToFetch(t), m_known.KeyOnly(t)));
            continue;
        }
        handles.push_back(m_pipeline->QueueDigests(
            column.table, column.column, m_known.KeysToFetch(t), m_known.DigestColumns(t)));
        // The table's columns, told by a read of no rows in the same exchange.
        if (!m_tableColumns.contains(column.table))
            columnHandles[t] = m_pipeline->QueueCandidates(column.table, column.column, {}, false);
    }
    // Cleared before the send and set on any exception before rethrowing, so SendFailed describes
    // only this send. The false argument leaves the savepoint open.
    m_sendFailed = false;
    try {
        m_pipeline->Send(m_defer, false);
    } catch (...) {
        m_sendFailed = true;
        throw;
    }
    // Each t pushed exactly one handle, so handles[t] belongs to column t.
    for (std::size_t t = 0; t < m_known.Count(); ++t) {
        const QString& table = m_known.Column(t).table;
        if (!m_known.DigestColumns(t).isEmpty()) {
            // The columns from the empty read are cached first, so TableColumns then finds them
            // and prepares no statement of its own.
            if (columnHandles[t] >= 0 && !m_tableColumns.contains(table))
                m_tableColumns.insert(table, m_pipeline->CandidateColumns(columnHandles[t]));
            m_known.TakeDigests(t, TableColumns(table), m_pipeline->Digests(handles[t]));
            continue;
        }
        // The statement told the table's columns: no need to ask again.
        if (!m_known.KeyOnly(t) && !m_tableColumns.contains(table))
            m_tableColumns.insert(table, m_pipeline->CandidateColumns(handles[t]));
        m_known.Take(t, TableColumns(table), m_pipeline->Candidates(handles[t]));
    }
}

std::unique_ptr<Recordset> Database::OpenLookup(const LookupIndex::Column& column,
                                                const QString& what, const QString& tail,
                                                RecordsetType type, const QString& key) {
    // A served lookup of a table not yet fetched fetches every expected table in one exchange.
    if (m_known.Serves(column, key)) {
        if (!m_known.Fetched(column.table)) FetchKnownRows();
        return std::make_unique<Recordset>(*this, type, column.table, TableColumns(column.table),
                                           m_known.Rows(column, key));
    }
    // The NUL check runs only with a pipeline, where such a key can match nothing, so no statement
    // is sent.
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

void Database::RememberWrite(RowWrite kind, const QString& table, qint64 rowid,
                             const QStringList& columns, const QStringList& values) {
    // A fetch reads the rows of a table not fetched yet from the library.
    if (!m_known.Fetched(table)) return;
    // The table's full column list lets a write of some columns become a whole known row.
    m_known.Remember(kind, table, rowid, columns, values, TableColumns(table));
}

// Deferred writes.

void Database::DropWritesFrom(quint64 mark) { m_writes.DropFrom(mark); }

void Database::SendWrites(bool release) {
    // Without a pipeline nothing was deferred, so there is nothing to send.
    if (!m_pipeline) return;
    m_sendFailed = false;
    try {
        // Queueing is inside the try too, so a failure while queueing also sets SendFailed.
        m_writes.QueueOn(*m_pipeline);
        m_pipeline->Send(true, release);
    } catch (...) {
        m_sendFailed = true;
        throw;
    }
}

void Database::Sync() {
    if (m_known.IsEmpty()) {
        SendWrites(false);
        return;
    }
    // The rows known so far name rows by numbers that stand in for them until
    // sent; read again with the writes, in the same exchange.
    FetchKnownRows();
}

bool Database::UndoSent() {
    // Unsent writes and fetched rows are both dropped first, since both may hold writes the
    // rollback undoes. Without a pipeline the result is false.
    m_writes.Clear();
    ForgetKnownRows();
    return m_pipeline && m_pipeline->Undo();
}

void Database::DiscardWrites() {
    // Unlike EndLookups, the expected lookups and the deferral setting remain, so the next
    // transaction's first lookup fetches again.
    m_writes.Clear();
    ForgetKnownRows();
    if (m_pipeline) m_pipeline->Forget();
}

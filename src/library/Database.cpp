// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/Database.h"

#include "library/engine/DbConnection.h"
#include "library/engine/DbError.h"
#include "library/engine/DbStatement.h"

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

}  // namespace

Database::WriteHook Database::s_writeHook;

Database::Database(std::unique_ptr<DbConnection> connection)
    : m_connection(std::move(connection)) {}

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
    return std::make_unique<Recordset>(*this, RecordsetType::Table, table, *known,
                                       std::vector<Recordset::Row>{});
}

void Database::BeforeWrite(const QString& table, const QStringList& values) {
    if (s_writeHook) s_writeHook(table, values);
}

qint64 Database::InsertRow(const QString& table, const QStringList& columns,
                           const QStringList& values) {
    BeforeWrite(table, values);
    StatementUse statement(WriteStatementFor(Write::Insert, table, columns));
    for (int i = 0; i < values.size(); ++i) statement->Bind(i + 1, values[i]);
    return m_connection->StepInsert(*statement);
}

void Database::UpdateRow(const QString& table, qint64 rowid, const QStringList& columns,
                         const QStringList& values) {
    if (columns.isEmpty()) return;
    BeforeWrite(table, values);
    StatementUse statement(WriteStatementFor(Write::Update, table, columns));
    for (int i = 0; i < values.size(); ++i) statement->Bind(i + 1, values[i]);
    statement->BindInt64(static_cast<int>(columns.size()) + 1, rowid);
    statement->Step();
}

void Database::DeleteRow(const QString& table, qint64 rowid) {
    BeforeWrite(table, {});
    StatementUse statement(WriteStatementFor(Write::Delete, table, {}));
    statement->BindInt64(1, rowid);
    statement->Step();
}

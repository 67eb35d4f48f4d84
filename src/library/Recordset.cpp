// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/Recordset.h"

#include "library/Database.h"
#include "library/engine/CaseBlindCollation.h"
#include "library/engine/DbError.h"

#include <algorithm>

namespace {

// Reports calls made out of order as a DbError with the Misuse code.
[[noreturn]] void Misuse(const char* message) {
    throw DbError(DbError::Misuse, QString::fromLatin1(message));
}

}  // namespace

Recordset::Recordset(Database& db, RecordsetType type, QString table, QStringList columns,
                     std::vector<Row> rows)
    : m_db(db),
      m_type(type),
      m_table(std::move(table)),
      m_columns(std::move(columns)),
      m_rows(std::move(rows)) {}

void Recordset::MoveFirst() {
    // On an empty result, MoveFirst and MoveLast throw; callers test AtEOF first.
    if (m_rows.empty()) Misuse("No current record.");
    m_position = 0;
}

void Recordset::MoveLast() {
    if (m_rows.empty()) Misuse("No current record.");
    m_position = m_rows.size() - 1;
}

void Recordset::MoveNext() {
    // From the last row, MoveNext moves the position to the row count, which makes AtEOF true; one
    // more call throws.
    if (AtEOF()) Misuse("No current record.");
    ++m_position;
}

void Recordset::KeepEqual(const QString& column, const QString& key) {
    const int index = ColumnIndex(column);
    // ColumnIndex throws for an unknown column before any row is removed. The position goes back
    // to 0, so AtEOF is true when no row is left.
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                                [index, &key](const Row& row) {
                                    return CaseBlindCollation::Compare(row.values[index], key) != 0;
                                }),
                 m_rows.end());
    m_position = 0;
}

int Recordset::RecordCount() const { return static_cast<int>(m_rows.size()); }

// Throws at EOF and on a row that Delete marked, so Fields and Edit fail there until the cursor
// moves on.
const Recordset::Row& Recordset::Current() const {
    if (AtEOF()) Misuse("No current record.");
    const Row& row = m_rows[m_position];
    if (row.deleted) Misuse("Record is deleted.");
    return row;
}

// An exact match is tried first, then one ignoring case. So with columns "name" and "Name", asking
// for "Name" gives 1, not 0.
int Recordset::ColumnIndex(const QString& column) const {
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i] == column) return i;
    }
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].compare(column, Qt::CaseInsensitive) == 0) return i;
    }
    throw DbError(DbError::Failed,
                  QStringLiteral("Item not found in this collection: %1").arg(column));
}

QString Recordset::Fields(const QString& column) const {
    const int index = ColumnIndex(column);
    return Current().values[index];
}

void Recordset::RequireUpdatable() const {
    if (m_type == RecordsetType::Snapshot) Misuse("The cursor is read-only.");
}

void Recordset::AddNew() {
    RequireUpdatable();
    m_pending = Pending::Adding;
    m_setColumns.clear();
    m_setValues.clear();
}

void Recordset::Edit() {
    RequireUpdatable();
    // A Table cursor never reads its rows, so it has no current row to edit.
    if (m_type == RecordsetType::Table) Misuse("A table opened to append has no current record.");
    // Called only for its throw at EOF or on a deleted row.
    Current();
    m_pending = Pending::Editing;
    m_setColumns.clear();
    m_setValues.clear();
}

void Recordset::SetField(const QString& column, const QString& value) {
    // Setting the same column again replaces its value and keeps its first place in the order.
    if (m_pending == Pending::None) Misuse("Update or CancelUpdate without AddNew or Edit.");
    const int index = ColumnIndex(column);
    const qsizetype already = m_setColumns.indexOf(index);
    if (already >= 0) {
        m_setValues[already] = value;
    } else {
        m_setColumns.append(index);
        m_setValues.append(value);
    }
}

void Recordset::Update() {
    const Pending pending = m_pending;
    if (pending == Pending::None) Misuse("Update or CancelUpdate without AddNew or Edit.");
    // Pending is cleared before the write, so after a failed write, a retry needs AddNew or Edit
    // again.
    m_pending = Pending::None;
    QStringList columns;
    columns.reserve(m_setColumns.size());
    for (int index : m_setColumns) columns.append(m_columns[index]);
    if (pending == Pending::Adding) {
        // The added row is not appended to m_rows, so RecordCount and the position stay as they
        // were.
        m_db.InsertRow(m_table, columns, m_setValues);
        return;
    }
    Row& row = m_rows[m_position];
    m_db.UpdateRow(m_table, row.rowid, columns, m_setValues);
    // The row held here is changed only after UpdateRow returns, so it keeps matching the table if
    // the write throws.
    for (int i = 0; i < m_setColumns.size(); ++i) row.values[m_setColumns[i]] = m_setValues[i];
}

void Recordset::Delete() {
    RequireUpdatable();
    if (m_type == RecordsetType::Table) Misuse("A table opened to append has no current record.");
    Current();
    m_db.DeleteRow(m_table, m_rows[m_position].rowid);
    // The row is marked rather than erased, so the position and RecordCount stay valid for the
    // MoveNext that follows.
    m_rows[m_position].deleted = true;
}

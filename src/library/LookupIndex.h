#pragma once

#include <QString>

#include <optional>
#include <vector>

class DbConnection;

// Case-blind indexes of the columns the library selects rows by, kept on the
// connection only (temporary tables and triggers), never in the file.
//
// The library's comparison is not one that an index stored in the file could
// use without naming it in the file's schema, and without an index every lookup
// reads the whole table, so an import would grow with the square of its size.
// For each column, temp.<Table>_<Column>_Keys holds (Key, Row): the column's
// value, ordered by the library's comparison, and the row's rowid. Triggers
// keep it in step with this connection's writes; Refresh rebuilds it when
// another connection has changed the file.
class LookupIndex {
public:
    struct Column {
        QString table;
        QString column;
    };

    LookupIndex(DbConnection& db, std::vector<Column> columns);

    // Makes the tables and triggers, once. Call outside a transaction, so that a
    // rolled-back import cannot take them away again.
    void Create();
    // Rebuilds the keys if another connection changed the file since the last
    // rebuild. Call inside a write transaction, before the lookups: no other
    // connection can then change the file until it ends.
    void Refresh();
    // The transaction after Refresh did not commit: rebuild next time.
    void Invalidate() { m_dataVersion.reset(); }

    static QString KeyTable(const Column& column);

private:
    void rebuild();

    DbConnection& m_db;
    std::vector<Column> m_columns;
    bool m_created = false;
    std::optional<int> m_dataVersion;
};

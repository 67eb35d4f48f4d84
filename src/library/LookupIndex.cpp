#include "library/LookupIndex.h"

#include "library/CaseBlindCollation.h"
#include "library/Database.h"
#include "library/DbConnection.h"

LookupIndex::LookupIndex(DbConnection& db, std::vector<Column> columns)
    : m_db(db), m_columns(std::move(columns)) {}

QString LookupIndex::KeyTable(const Column& column) {
    return column.table + u'_' + column.column + QStringLiteral("_Keys");
}

void LookupIndex::Refresh() {
    const int version = m_db.DataVersion();
    if (m_dataVersion && *m_dataVersion == version) return;
    rebuild();
    m_dataVersion = version;
}

void LookupIndex::Create() {
    if (m_created) return;
    for (const Column& c : m_columns) {
        const QString keys = Database::Quote(KeyTable(c));
        const QString trigger = KeyTable(c);
        // One b-tree per column, ordered by key: the triggers find a row's key by
        // its old value, so no second index by row is needed. OR IGNORE drops a
        // NULL key, and, unlike a statement that may abort, needs no statement
        // journal: the engine would otherwise copy and encrypt a page of the
        // written table for every row.
        const QString sql =
            QStringLiteral(
                "CREATE TEMP TABLE IF NOT EXISTS %1 (Key TEXT COLLATE %4 NOT NULL,"
                " Row INTEGER NOT NULL, PRIMARY KEY (Key, Row)) WITHOUT ROWID;"
                "CREATE TEMP TRIGGER IF NOT EXISTS %5 AFTER INSERT ON %2 BEGIN"
                " INSERT OR IGNORE INTO %1 (Key, Row) VALUES (new.%3, new.rowid); END;"
                "CREATE TEMP TRIGGER IF NOT EXISTS %6 AFTER UPDATE ON %2 BEGIN"
                " DELETE FROM %1 WHERE Key = old.%3 AND Row = old.rowid;"
                " INSERT OR IGNORE INTO %1 (Key, Row) VALUES (new.%3, new.rowid); END;"
                "CREATE TEMP TRIGGER IF NOT EXISTS %7 AFTER DELETE ON %2 BEGIN"
                " DELETE FROM %1 WHERE Key = old.%3 AND Row = old.rowid; END;")
                .arg(keys, Database::Quote(c.table), Database::Quote(c.column),
                     QString::fromLatin1(CaseBlindCollation::Name),
                     Database::Quote(trigger + QStringLiteral("_Insert")),
                     Database::Quote(trigger + QStringLiteral("_Update")),
                     Database::Quote(trigger + QStringLiteral("_Delete")));
        m_db.Exec(sql.toUtf8().constData());
    }
    m_created = true;
}

void LookupIndex::rebuild() {
    for (const Column& c : m_columns) {
        const QString column = Database::Quote(c.column);
        const QString sql =
            QStringLiteral(
                "DELETE FROM %1; INSERT OR IGNORE INTO %1 (Key, Row) "
                "SELECT %2, rowid FROM main.%3;")
                .arg(Database::Quote(KeyTable(c)), column, Database::Quote(c.table));
        m_db.Exec(sql.toUtf8().constData());
    }
}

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
        const QString table = Database::Quote(c.table);
        const QString column = Database::Quote(c.column);
        const QString trigger = KeyTable(c);
        const QString sql =
            QStringLiteral(
                "CREATE TEMP TABLE IF NOT EXISTS %1 (Row INTEGER PRIMARY KEY, Key TEXT COLLATE %4);"
                "CREATE INDEX IF NOT EXISTS temp.%5 ON %1 (Key);"
                "CREATE TEMP TRIGGER IF NOT EXISTS %6 AFTER INSERT ON %2 BEGIN"
                " INSERT OR REPLACE INTO %1 (Row, Key) VALUES (new.rowid, new.%3); END;"
                "CREATE TEMP TRIGGER IF NOT EXISTS %7 AFTER UPDATE ON %2 BEGIN"
                " DELETE FROM %1 WHERE Row = old.rowid;"
                " INSERT OR REPLACE INTO %1 (Row, Key) VALUES (new.rowid, new.%3); END;"
                "CREATE TEMP TRIGGER IF NOT EXISTS %8 AFTER DELETE ON %2 BEGIN"
                " DELETE FROM %1 WHERE Row = old.rowid; END;")
                .arg(keys, table, column, QString::fromLatin1(CaseBlindCollation::Name),
                     Database::Quote(trigger + QStringLiteral("_Key")),
                     Database::Quote(trigger + QStringLiteral("_Insert")),
                     Database::Quote(trigger + QStringLiteral("_Update")),
                     Database::Quote(trigger + QStringLiteral("_Delete")));
        m_db.Exec(sql.toUtf8().constData());
    }
    m_created = true;
}

void LookupIndex::rebuild() {
    for (const Column& c : m_columns) {
        const QString keys = Database::Quote(KeyTable(c));
        const QString sql = QStringLiteral(
                                "DELETE FROM %1; INSERT INTO %1 (Row, Key) "
                                "SELECT rowid, %2 FROM main.%3;")
                                .arg(keys, Database::Quote(c.column), Database::Quote(c.table));
        m_db.Exec(sql.toUtf8().constData());
    }
}

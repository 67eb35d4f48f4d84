#include "library/DbSavepoint.h"

#include "library/DbConnection.h"
#include "library/DbStatement.h"

namespace {

// Savepoints nest by name; one name serves every level. The statements are
// prepared once: an import takes a savepoint for every spell.
const QString BeginSql = QStringLiteral("SAVEPOINT tw_step");
const QString ReleaseSql = QStringLiteral("RELEASE tw_step");
const QString RollBackSql = QStringLiteral("ROLLBACK TO tw_step");

void run(DbConnection& db, const QString& sql) {
    DbStatement& statement = db.Prepared(sql);
    statement.Step();
    statement.Reset();
}

}  // namespace

DbSavepoint::DbSavepoint(DbConnection& db) : m_db(db) { run(m_db, BeginSql); }

DbSavepoint::~DbSavepoint() {
    if (!m_open) return;
    try {
        run(m_db, RollBackSql);
        run(m_db, ReleaseSql);
    } catch (...) {
        // A failed rollback leaves the enclosing transaction to be rolled back whole.
    }
}

void DbSavepoint::Release() {
    run(m_db, ReleaseSql);
    m_open = false;
}

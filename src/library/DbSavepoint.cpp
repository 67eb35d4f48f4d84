#include "library/DbSavepoint.h"

#include "library/DbConnection.h"

// Savepoints nest by name; one name serves every level.
DbSavepoint::DbSavepoint(DbConnection& db) : m_db(db) { m_db.Exec("SAVEPOINT tw_step"); }

DbSavepoint::~DbSavepoint() {
    if (!m_open) return;
    try {
        m_db.Exec("ROLLBACK TO tw_step");
        m_db.Exec("RELEASE tw_step");
    } catch (...) {
        // A failed rollback leaves the enclosing transaction to be rolled back whole.
    }
}

void DbSavepoint::Release() {
    m_db.Exec("RELEASE tw_step");
    m_open = false;
}

#include "library/DbTransaction.h"

#include "library/DbConnection.h"

DbTransaction::DbTransaction(DbConnection& db) : m_db(db) { m_db.Exec("BEGIN IMMEDIATE"); }

DbTransaction::~DbTransaction() {
    if (!m_open) return;
    try {
        m_db.Exec("ROLLBACK");
    } catch (...) {
        // The engine rolls back by itself when it cannot; nothing more to do here.
    }
}

void DbTransaction::Commit() {
    m_db.Exec("COMMIT");
    m_open = false;
}

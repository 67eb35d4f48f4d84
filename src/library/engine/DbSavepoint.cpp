// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/DbSavepoint.h"

#include "library/engine/DbConnection.h"

DbSavepoint::DbSavepoint(DbConnection& db) : m_db(db) { m_db.Savepoint(); }

DbSavepoint::~DbSavepoint() {
    if (!m_open) return;
    try {
        m_db.RollbackToSavepoint();
        m_db.ReleaseSavepoint();
    } catch (...) {
        // A failed rollback leaves the enclosing transaction to be rolled back whole.
    }
}

void DbSavepoint::Release() {
    m_db.ReleaseSavepoint();
    m_open = false;
}

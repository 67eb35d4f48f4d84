// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/DbTransaction.h"

#include "library/engine/DbConnection.h"

DbTransaction::DbTransaction(DbConnection& db) : m_db(db) { m_db.BeginWrite(); }

DbTransaction::~DbTransaction() {
    if (!m_open) return;
    try {
        m_db.Rollback();
    } catch (...) {
        // The engine rolls back by itself when it cannot; nothing more to do here.
    }
}

void DbTransaction::Commit() {
    m_db.Commit();
    m_open = false;
}

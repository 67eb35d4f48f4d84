// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ReadTransaction.h"

#include "library/engine/DbConnection.h"
#include "library/engine/DbError.h"

ReadTransaction::ReadTransaction(DbConnection& db) : m_db(db) { m_db.BeginRead(); }

// The read ends by rollback. A DbError from it is swallowed, so the destructor never throws, not
// even while an exception is unwinding.
ReadTransaction::~ReadTransaction() {
    try {
        m_db.Rollback();  // nothing was written
    } catch (const DbError&) {
    }
}

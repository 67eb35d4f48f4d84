#include "library/ImportTransaction.h"

#include "library/Database.h"
#include "library/DbConnection.h"
#include "library/LookupIndex.h"

namespace {
DbConnection& prepared(Database& db, LookupIndex& index) {
    index.Create();
    return db.Connection();
}
}  // namespace

ImportTransaction::ImportTransaction(Database& db, LookupIndex& index)
    : m_db(prepared(db, index)), m_index(index), m_transaction(m_db) {
    try {
        m_index.Refresh();
    } catch (...) {
        m_index.Invalidate();
        throw;
    }
}

ImportTransaction::~ImportTransaction() {
    // Rolled back: the index may hold keys of rows that are gone again.
    if (!m_committed) m_index.Invalidate();
}

void ImportTransaction::Commit() {
    m_transaction.Commit();
    m_committed = true;
}

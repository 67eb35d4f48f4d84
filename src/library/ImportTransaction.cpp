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
    m_group.reset();
    // Rolled back: the index may hold keys of rows that are gone again.
    if (!m_committed) m_index.Invalidate();
}

int ImportTransaction::Run(Step step) {
    if (!m_group) m_group.emplace(m_db);
    const int value = step();  // on a throw the group stays open for CommitCompleted
    m_groupSteps.push_back({std::move(step), value});
    if (m_groupSteps.size() >= GroupSize) closeGroup();
    return value;
}

void ImportTransaction::closeGroup() {
    if (m_group) m_group->Release();
    m_group.reset();
    for (const Done& done : m_groupSteps) m_kept.push_back(done.value);
    m_groupSteps.clear();
}

void ImportTransaction::Commit() {
    closeGroup();
    m_transaction.Commit();
    m_committed = true;
}

void ImportTransaction::CommitCompleted() {
    m_group.reset();  // rolls the group back, the failed step's rows with it
    std::vector<Done> again = std::move(m_groupSteps);
    m_groupSteps.clear();
    if (!m_db.InTransaction()) {
        // The engine ended the transaction itself: nothing of the import stays.
        m_kept.clear();
        return;
    }
    for (Done& done : again) {
        try {
            DbSavepoint savepoint(m_db);
            done.value = done.step();
            savepoint.Release();
        } catch (...) {
            break;  // the original failure is the one reported
        }
        m_kept.push_back(done.value);
    }
    m_transaction.Commit();
    m_committed = true;
}

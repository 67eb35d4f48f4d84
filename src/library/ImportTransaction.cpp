#include "library/ImportTransaction.h"

#include "library/Database.h"
#include "library/DbConnection.h"
#include "library/DbError.h"
#include "library/LibraryFile.h"
#include "library/LookupIndex.h"

#include <sqlcipher/sqlite3.h>

ImportTransaction::ImportTransaction(Database& db) : m_db(db.Connection()) { begin(); }

ImportTransaction::~ImportTransaction() { m_group.reset(); }

void ImportTransaction::begin() {
    m_transaction.emplace(m_db);
    // Under the write lock no other program can change the schema until the end.
    LibraryFile::RequireNoStoredCode(m_db);
    LookupIndex::Create(m_db);
}

int ImportTransaction::Run(Step step) {
    if (!m_group) m_group.emplace(m_db);
    const int value = step();  // on a throw the group stays open for CommitCompleted
    m_groupSteps.push_back({std::move(step), value});
    if (m_groupSteps.size() >= GroupSize) closeGroup();
    return value;
}

void ImportTransaction::keep(Done&& done) {
    m_kept.push_back(done.value);
    m_keptSteps.push_back(std::move(done.step));
}

void ImportTransaction::closeGroup() {
    if (m_group) m_group->Release();
    m_group.reset();
    for (Done& done : m_groupSteps) keep(std::move(done));
    m_groupSteps.clear();
}

void ImportTransaction::Commit() {
    closeGroup();
    m_transaction->Commit();
}

void ImportTransaction::CommitCompleted() {
    const bool inStep = m_group.has_value();
    m_group.reset();  // rolls the group back, the failed step's rows with it
    std::vector<Done> again = std::move(m_groupSteps);
    m_groupSteps.clear();
    if (!m_db.InTransaction()) {
        // The engine ended the transaction itself and nothing of the import is
        // written. Steps that completed before a failing step fitted then and
        // run again; a failed commit would only fail again.
        if (!inStep) {
            m_kept.clear();
            throw DbError(SQLITE_ABORT,
                          QStringLiteral("the commit failed and the engine undid it all."));
        }
        std::vector<Done> all;
        all.reserve(m_kept.size() + again.size());
        for (std::size_t i = 0; i < m_kept.size(); ++i) {
            all.push_back({std::move(m_keptSteps[i]), m_kept[i]});
        }
        for (Done& done : again) all.push_back(std::move(done));
        again = std::move(all);
        m_kept.clear();
        m_keptSteps.clear();
        m_transaction.reset();
        begin();
    }
    for (Done& done : again) {
        try {
            DbSavepoint savepoint(m_db);
            done.value = done.step();
            savepoint.Release();
        } catch (...) {
            if (!m_db.InTransaction()) {
                m_kept.clear();
                throw;
            }
            break;  // the original failure is the one reported
        }
        keep(std::move(done));
    }
    m_transaction->Commit();
}

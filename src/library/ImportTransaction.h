#pragma once

#include "library/DbSavepoint.h"
#include "library/DbTransaction.h"

#include <type_traits>

class Database;
class DbConnection;
class LookupIndex;

// One import's transaction: a spell's rows are written whole or not at all, and
// the import costs one commit. Each step runs under its own savepoint; after a
// failed step, Commit keeps the steps completed before it.
class ImportTransaction {
public:
    // Takes the write lock at once (waiting for another writer as the busy
    // timeout allows) and brings the lookup index up to date.
    ImportTransaction(Database& db, LookupIndex& index);
    ~ImportTransaction();
    ImportTransaction(const ImportTransaction&) = delete;
    ImportTransaction& operator=(const ImportTransaction&) = delete;

    template <class Step>
    auto Run(Step&& step) {
        DbSavepoint savepoint(m_db);
        if constexpr (std::is_void_v<decltype(step())>) {
            step();
            savepoint.Release();
        } else {
            auto result = step();
            savepoint.Release();
            return result;
        }
    }

    void Commit();

private:
    DbConnection& m_db;
    LookupIndex& m_index;
    DbTransaction m_transaction;
    bool m_committed = false;
};

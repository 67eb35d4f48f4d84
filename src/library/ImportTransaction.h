// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/engine/DbSavepoint.h"
#include "library/engine/DbTransaction.h"

#include <functional>
#include <optional>
#include <vector>

class Database;
class DbConnection;

// One import's transaction. Each step (a spell with its rows) is kept whole or
// not at all, the completed steps before a failure are kept, and the import
// costs one commit.
//
// The engine copies every page a savepoint protects into its sub-journal, and
// encrypts the copy, so one savepoint per spell would more than double the cost
// of an import. Steps therefore run in groups under one savepoint. When a step
// fails, its group is rolled back and the steps of the group before it run
// again, each under its own savepoint: the library then holds exactly what a
// savepoint per step would have left.
//
// Some failures (a full disk or library, an I/O error) make the engine roll the
// whole transaction back, not just the failing statement. When a step meets one,
// every step kept so far runs again, each under its own savepoint, in a new
// transaction.
//
// A server may give up a transaction to keep concurrent writers apart (a
// serialization failure or a deadlock). The whole import then runs again from
// its first step, at most MaxAttempts times in all.
class ImportTransaction {
public:
    // A step returns a value that the caller counts once the step is kept.
    using Step = std::function<int()>;

    // Takes the write lock at once (waiting for another writer as the busy
    // timeout allows), refuses a library that holds stored code, and makes the
    // lookup indexes the library lacks.
    explicit ImportTransaction(Database& db);
    ~ImportTransaction();
    ImportTransaction(const ImportTransaction&) = delete;
    ImportTransaction& operator=(const ImportTransaction&) = delete;

    // Runs a step now. If it throws, the import must end with CommitCompleted.
    int Run(Step step);
    // Commits every step.
    void Commit();
    // After a failed step: keeps the steps completed before it and commits them.
    // Throws when none of the import can be kept.
    void CommitCompleted();

    // The values of the steps kept, in order; complete after either commit.
    const std::vector<int>& Kept() const { return m_kept; }

    static constexpr std::size_t GroupSize = 256;
    static constexpr int MaxAttempts = 5;

    // Throws TW_Error naming them when the library holds triggers or rules:
    // code stored with the tables by whoever made them, which the engine would
    // run on every write.
    static void RequireNoStoredCode(DbConnection& db);

private:
    struct Done {
        Step step;
        int value;
    };
    void Begin();
    void CloseGroup();
    // After a failure the server asks to retry: rolls everything back and runs
    // every step so far again in a new transaction. Throws after the last attempt.
    void Again(const class DbError& failure);
    void Keep(Done&& done);

    DbConnection& m_db;
    std::optional<DbTransaction> m_transaction;
    std::optional<DbSavepoint> m_group;
    std::vector<Done> m_groupSteps;
    // The steps kept and their values, in order.
    std::vector<Step> m_keptSteps;
    std::vector<int> m_kept;
    int m_attempts = 1;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/engine/DbError.h"
#include "library/engine/DbSavepoint.h"
#include "library/engine/DbTransaction.h"

#include <QtGlobal>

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
// again: the library then holds exactly what a savepoint per step would have
// left. On a library file the whole import is one group: a savepoint copies
// only the pages that were there when it began, so pages the import itself
// adds are encrypted once, as without a savepoint.
//
// On a library file the text index takes the spells the import adds in one
// statement before the commit (TextIndex::IndexLater): row by row, the engine
// would write the index's new words at every insert. When steps run again
// after a failure, the index takes each at once again, so that the room left
// decides which steps fit, with their index words.
//
// Some failures (a full disk or library, an I/O error) make the engine roll the
// whole transaction back, not just the failing statement. When a step meets one,
// every step kept so far runs again, each under its own savepoint, in a new
// transaction.
//
// A server may give up a transaction to keep concurrent writers apart (a
// serialization failure or a deadlock). The whole import then runs again from
// its first step, at most MaxAttempts times in all.
//
// Where the engine has a pipeline (a server), the steps' writes are deferred
// and sent together at the commit, under one savepoint: an import then costs
// a few round trips however many spells it holds. A step that fails by itself
// is dropped with its writes and the steps before it are sent. When the server
// refuses what was sent, that is rolled back to the savepoint and the steps run
// again one at a time, each sent at once, so the failure is found at its step
// and the steps before it are kept as above.
//
// A failure that ends the work whatever the steps held (a lock wait or a
// statement that ran out, a connection that failed or stopped answering: any
// but a value the server refused) is never looked for step by step: it ends
// the import at once, and nothing of it is kept.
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
    // Throws when none of the import can be kept: after a failure that ended
    // the work, that failure again.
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
    // Begins the transaction; deferred, the steps' writes wait for the commit.
    void Begin(bool deferred);
    void CloseGroup();
    // Every commit: the text index takes the spells it was to index later.
    void CommitWhole();
    // Runs a step whose writes wait; see Run.
    int RunDeferred(Step& step);
    // After the server refused deferred writes: rolls them back and runs the
    // steps not yet kept again, each sending its writes at once.
    void Replay();
    // After a failure the server asks to retry: rolls everything back and runs
    // every step so far again in a new transaction. Throws after the last attempt.
    void Again(const class DbError& failure);
    void Keep(Done&& done);
    // Runs steps that completed before again and keeps the leading ones that
    // complete now; throws when the engine ends the transaction meanwhile.
    void RunAgain(std::vector<Done>& steps);
    // Notes a failure that ends the work, then throws it on.
    [[noreturn]] void End(const DbError& failure);

    Database& m_database;
    DbConnection& m_db;
    std::optional<DbTransaction> m_transaction;
    std::optional<DbSavepoint> m_group;
    std::vector<Done> m_groupSteps;
    // The steps kept and their values, in order.
    std::vector<Step> m_keptSteps;
    std::vector<int> m_kept;
    int m_attempts = 1;
    // A login that may not make the missing lookup indexes is told so once.
    bool m_toldIndexesMissing = false;
    // Deferred: the steps of m_groupSteps are not sent yet (or not released).
    bool m_deferred = false;
    // Deferred: a step or a Send failed; the writes of the failed step start at
    // m_failedMark.
    bool m_failed = false;
    quint64 m_failedMark = 0;
    // The text index takes this transaction's new spells at the commit.
    bool m_textLater = false;
    // The failure that ended the work, for CommitCompleted to throw again.
    std::optional<DbError> m_ended;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ImportTransaction.h"

#include "library/Database.h"
#include "library/engine/DbConnection.h"
#include "library/engine/DbError.h"
#include "library/engine/LibrarySchema.h"
#include "library/engine/LookupIndex.h"
#include "library/engine/TextIndex.h"
#include "model/TW_Error.h"
#include "model/WorkReport.h"

#include <QThread>

#include <exception>

ImportTransaction::ImportTransaction(Database& db) : m_database(db), m_db(db.Connection()) {
    Begin(m_database.CanDefer());
}

ImportTransaction::~ImportTransaction() {
    m_group.reset();
    m_database.DeferWrites(false);
    m_database.DiscardWrites();
}

void ImportTransaction::Begin(bool deferred) {
    m_database.DiscardWrites();
    m_deferred = false;
    m_database.DeferWrites(false);
    m_failed = false;
    m_transaction.emplace(m_db);
    // Under the write lock no other program can change the schema until the end.
    RequireNoStoredCode(m_db);
    QStringList tables;
    for (const LibrarySchema::Table& table : LibrarySchema::Tables())
        tables.append(table.Quoted(m_db));
    m_db.ReadFirstRows(tables);
    // Straight to the engine, before any write is held back for the pipeline.
    // The library's version is left as it is: storing one is upgrade's.
    const QString lacking = LookupIndex::CreateMissing(m_db);
    if (!lacking.isEmpty() && !m_toldIndexesMissing) {
        WorkReport::Notice(lacking);
        m_toldIndexesMissing = true;
    }
    m_textLater = TextIndex::IndexLater(m_db);
    m_deferred = deferred;
    m_database.DeferWrites(deferred);
}

void ImportTransaction::CommitWhole() {
    if (m_textLater) TextIndex::IndexNow(m_db);
    m_transaction->Commit();
}

void ImportTransaction::RequireNoStoredCode(DbConnection& db) {
    const QStringList named = db.StoredCode();
    if (named.isEmpty()) return;
    throw TW_Error(
        DbError::Denied, QStringLiteral("TW_Library"),
        QStringLiteral("The spell library holds stored code that would run when this program "
                       "writes to it: %1 %2. Nothing was written; remove %3 with %4 "
                       "to import into this library.")
            .arg(named.size() == 1 ? QStringLiteral("the trigger") : QStringLiteral("the triggers"),
                 named.join(QStringLiteral(", ")),
                 named.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"), db.AdminTool()),
        TW_Error::Scale::Engine);
}

int ImportTransaction::Run(Step step) {
    for (;;) {
        try {
            if (m_deferred) return RunDeferred(step);
            if (!m_group) m_group.emplace(m_db);
            const int value = step();  // on a throw the group stays open for CommitCompleted
            m_groupSteps.push_back({std::move(step), value});
            if (m_groupSteps.size() >= GroupSize && m_database.CanDefer()) CloseGroup();
            return value;
        } catch (const DbError& e) {
            if (e.Ends()) End(e);
            if (!e.Retry()) throw;
            Again(e);
        }
    }
}

void ImportTransaction::End(const DbError& failure) {
    m_ended = failure;
    throw failure;
}

int ImportTransaction::RunDeferred(Step& step) {
    const quint64 mark = m_database.WriteMark();
    std::exception_ptr failure;
    try {
        const int value = step();
        m_groupSteps.push_back({std::move(step), value});
        return value;
    } catch (const DbError& e) {
        if (e.Retry() || e.Ends()) throw;  // Run runs the import again, or ends it
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    // What the server refused may be any step's since the last commit, and what
    // this step sent is no longer its own to drop: find it one step at a time.
    if ((m_database.SendFailed() || m_database.SentSince(mark)) && m_db.InTransaction()) {
        Replay();
        return Run(std::move(step));
    }
    m_failed = true;
    m_failedMark = mark;
    std::rethrow_exception(failure);
}

void ImportTransaction::Replay() {
    m_database.UndoSent();
    m_deferred = false;
    m_database.DeferWrites(false);
    m_failed = false;
    std::vector<Done> steps = std::move(m_groupSteps);
    m_groupSteps.clear();
    for (Done& done : steps) Run(std::move(done.step));
}

void ImportTransaction::Again(const DbError& failure) {
    if (m_attempts >= MaxAttempts) {
        throw DbError(failure.Code(),
                      QStringLiteral("Other users kept changing the library at the same time: "
                                     "the import was tried %1 times (%2). Try again.")
                          .arg(QString::number(MaxAttempts), failure.Message()));
    }
    ++m_attempts;
    std::vector<Step> steps = std::move(m_keptSteps);
    for (Done& done : m_groupSteps) steps.push_back(std::move(done.step));
    m_keptSteps.clear();
    m_kept.clear();
    m_groupSteps.clear();
    m_group.reset();
    m_transaction.reset();  // rolls the whole transaction back
    m_database.DiscardWrites();
    // A short, growing pause lets the other writer finish first.
    QThread::msleep(static_cast<unsigned long>(20 * m_attempts * m_attempts));
    Begin(m_database.CanDefer());
    for (Step& step : steps) Run(std::move(step));
}

void ImportTransaction::Keep(Done&& done) {
    m_kept.push_back(done.value);
    m_keptSteps.push_back(std::move(done.step));
}

void ImportTransaction::CloseGroup() {
    if (m_group) m_group->Release();
    m_group.reset();
    for (Done& done : m_groupSteps) Keep(std::move(done));
    m_groupSteps.clear();
}

void ImportTransaction::Commit() {
    for (;;) {
        try {
            if (m_deferred) {
                try {
                    m_database.SendWrites(true);
                } catch (const DbError& e) {
                    if (e.Retry() || e.Ends()) throw;
                    m_failed = true;
                    if (!m_db.InTransaction()) throw;
                    Replay();  // throws at the step that fails, if one does
                    continue;
                }
                for (Done& done : m_groupSteps) Keep(std::move(done));
                m_groupSteps.clear();
                CommitWhole();
                return;
            }
            CloseGroup();
            CommitWhole();
            return;
        } catch (const DbError& e) {
            if (e.Ends()) End(e);
            if (!e.Retry()) throw;
            Again(e);
        }
    }
}

void ImportTransaction::CommitCompleted() {
    if (m_ended) {
        m_kept.clear();
        m_keptSteps.clear();
        m_groupSteps.clear();
        m_database.DeferWrites(false);
        m_database.DiscardWrites();
        m_group.reset();
        m_transaction.reset();  // rolls back whatever the server still holds
        throw *m_ended;
    }
    bool inStep = m_group.has_value();
    if (m_deferred) {
        // From here on every write is sent at once.
        m_deferred = false;
        m_database.DeferWrites(false);
        inStep = m_failed;
        if (m_failed && m_db.InTransaction()) {
            // The steps before the failed one, without its writes, as one Send.
            m_database.DropWritesFrom(m_failedMark);
            bool sent = false;
            try {
                m_database.SendWrites(true);
                sent = true;
            } catch (...) {
                if (m_db.InTransaction()) m_database.UndoSent();
            }
            if (sent) {
                for (Done& done : m_groupSteps) Keep(std::move(done));
                m_groupSteps.clear();
                CommitWhole();
                return;
            }
        } else {
            m_database.DiscardWrites();
        }
    }
    m_group.reset();  // rolls the group back, the failed step's rows with it
    m_database.ForgetKnownRows();
    std::vector<Done> again = std::move(m_groupSteps);
    m_groupSteps.clear();
    if (!m_db.InTransaction()) {
        // The engine ended the transaction itself and nothing of the import is
        // written. Steps that completed before a failing step fitted then and
        // run again; a failed commit would only fail again.
        if (!inStep) {
            m_kept.clear();
            throw DbError(DbError::Abort,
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
        Begin(false);
    }
    // Run again, the steps meet the index's writes each as its own, as the
    // room that remains decides which of them fit.
    if (m_textLater) {
        TextIndex::IndexNow(m_db);
        m_textLater = false;
    }
    RunAgain(again);
    CommitWhole();
}

void ImportTransaction::RunAgain(std::vector<Done>& steps) {
    // A step that failed before may fail again (a disk fills up): the steps
    // before it are then run once more without it. Each pass is shorter.
    std::size_t count = steps.size();
    while (count > 0) {
        std::size_t done = 0;
        try {
            DbSavepoint savepoint(m_db);
            for (; done < count; ++done) steps[done].value = steps[done].step();
            savepoint.Release();
            break;
        } catch (...) {
            if (!m_db.InTransaction()) {
                m_kept.clear();
                throw;
            }
            // the original failure is the one reported
        }
        count = done;
    }
    for (std::size_t i = 0; i < count; ++i) Keep(std::move(steps[i]));
}

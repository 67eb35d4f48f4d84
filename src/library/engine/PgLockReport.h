// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class PgConnection;

// Who holds a lock a session waits for, as the server tells it, and the words
// a wait for the writers' lock or a table's lock is told in.
class PgLockReport {
public:
    // A session holding a lock another one waits for.
    struct Holder {
        bool import = false;  // the writers' lock, taken by an import of this or an older program
        QString table;
        QString mode;
        QString who;  // login "anna" with tw-viewer from 192.0.2.7
    };

    // Lock modes in pg_locks that keep a writer's SHARE ROW EXCLUSIVE lock
    // waiting, and the one that keeps a reader waiting.
    static const QStringList& WriterConflicts();
    static const QStringList& ReaderConflicts();
    // Those that keep a writer that holds the writers' lock from changing rows.
    static const QStringList& RowWriterConflicts();

    // The sessions that hold a lock of those modes on those tables (quoted
    // names, resolved through the search_path), and with advisory the
    // writers' advisory lock, where the holder's login may write the first of
    // the tables (MayWrite), or any holder when no table is given. Who holds
    // it is a courtesy: a failure to ask gives none.
    // A session other than db's own and than exceptPid's (a session of this
    // program asking beside another).
    static std::vector<Holder> Holders(const PgConnection& db, const QStringList& tables,
                                       const QStringList& modes, bool advisory, int exceptPid = 0);
    // The sessions the session pid waits for, each with the lock it holds on
    // one of those tables (the strongest), or none (a row it holds, say).
    static std::vector<Holder> Blockers(const PgConnection& db, int pid, const QStringList& tables);

    // A statement that takes the writers' advisory lock, within the
    // transaction, if it is free, without waiting, and answers "taken"; else
    // "older" when a session whose login may write the table (quoted; any
    // session when it is empty) holds it, which is an older program's
    // import, and "ignored" when only sessions that may not write hold it:
    // no such session is an import, and none may keep the imports waiting.
    // "taken" without taking it on a library whose version (LibraryVersion::
    // TableLockOnly) says that every writer takes the table lock.
    static QByteArray AdvisoryClaim(const PgConnection& db, const QString& table);

    // A writer waits for the writers' lock: what holds it, and how long it waits.
    static QString WaitNotice(const QString& where, const std::vector<Holder>& holders,
                              int seconds);
    // A writer waited for the writers' lock in vain.
    static QString WriterGaveUp(const QString& where, const std::vector<Holder>& holders,
                                int seconds);
    // A lock wait ran out while writing, past the writers' lock.
    static QString WriteBlocked(const QString& where, const std::vector<Holder>& holders,
                                int waited);
    // A read's lock wait ran out.
    static QString ReadBlocked(const QString& where, const std::vector<Holder>& holders,
                               int waited);

private:
    // The logins of the holders of the writers' lock (imports) or of the others.
    static QString Whos(const std::vector<Holder>& holders, bool imports);
    static const Holder* TableLockHolder(const std::vector<Holder>& holders);
    // "another program (login "gm" with psql) holds a lock on its table "Spells"
    // (ACCESS EXCLUSIVE, the kind ... take)".
    static QString TableLockPhrase(const Holder& holder, const char* verb);
    // "AccessExclusiveLock" as LOCK TABLE names it: ACCESS EXCLUSIVE.
    static QString ModeName(const QString& mode);
};

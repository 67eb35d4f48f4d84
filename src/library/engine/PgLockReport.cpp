// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/PgLockReport.h"

#include "library/engine/DbError.h"
#include "library/engine/LibraryVersion.h"
#include "library/engine/PgConnection.h"
#include "library/engine/PgValues.h"

#include <libpq-fe.h>

namespace {

// pg_locks shows a 64-bit advisory key as two 32-bit halves, classid the high one and objid the
// low one, with objsubid 1; these halves let the queries below find the writers' key there.
constexpr quint64 WriterLockHigh = PgConnection::WriterLockKey >> 32;
constexpr quint64 WriterLockLow = PgConnection::WriterLockKey & 0xffffffffULL;

// Named in messages when another program's table lock stands in a writer's or reader's way.
const QString TableLockKinds =
    QStringLiteral("the kind VACUUM FULL, ALTER TABLE, TRUNCATE and LOCK TABLE take");

// The condition on a row of pg_locks l, joined to pg_stat_activity a, that it
// is the writers' advisory lock held by another session.
const QByteArray AdvisoryHeld =
    "l.locktype = 'advisory' AND l.granted AND l.pid IS DISTINCT FROM pg_backend_pid()"
    " AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())"
    " AND l.classid = " +
    QByteArray::number(WriterLockHigh) + " AND l.objid = " + QByteArray::number(WriterLockLow) +
    " AND l.objsubid = 1";

// The condition that the login of the session a may write the library: the
// rights the writers' table lock needs, or any of those an import uses, on the
// first table of the text array tables; true for every session when tables is
// empty. A prepared transaction may have been anyone's.
QByteArray MayWrite(const QByteArray& tables) {
    // True when the array is empty, when the lock has no session (a.pid null), or when the login
    // holds any of the listed rights on the array's first table. coalesce turns a null answer, as
    // when that name does not resolve through to_regclass, into false, so such a holder counts as
    // one that may not write.
    return "(cardinality(" + tables +
           ") = 0 OR a.pid IS NULL OR coalesce(has_table_privilege("
           "a.usesysid, to_regclass((" +
           tables +
           ")[1]), 'INSERT, UPDATE, DELETE, TRUNCATE'),"
           " false))";
}

}  // namespace

// The modes that conflict with SHARE ROW EXCLUSIVE, the mode Holders counts as another writer's,
// listed weakest first.
const QStringList& PgLockReport::WriterConflicts() {
    static const QStringList modes = {
        QStringLiteral("RowExclusiveLock"), QStringLiteral("ShareUpdateExclusiveLock"),
        QStringLiteral("ShareLock"),        QStringLiteral("ShareRowExclusiveLock"),
        QStringLiteral("ExclusiveLock"),    QStringLiteral("AccessExclusiveLock")};
    return modes;
}

// The modes that conflict with ROW EXCLUSIVE, which INSERT, UPDATE and DELETE take, weakest first:
// Blockers relies on this order to pick the strongest one a blocker holds.
const QStringList& PgLockReport::RowWriterConflicts() {
    static const QStringList modes = {
        QStringLiteral("ShareLock"), QStringLiteral("ShareRowExclusiveLock"),
        QStringLiteral("ExclusiveLock"), QStringLiteral("AccessExclusiveLock")};
    return modes;
}

// Plain reads take ACCESS SHARE, which only ACCESS EXCLUSIVE conflicts with.
const QStringList& PgLockReport::ReaderConflicts() {
    static const QStringList modes = {QStringLiteral("AccessExclusiveLock")};
    return modes;
}

// Lists other sessions' granted locks in this database, leaving out exceptPid as well: relation
// locks in one of modes on one of tables, and, when advisory is set, the writers' advisory lock
// held by a login that may write. Column 1 marks another writer (the advisory lock or SHARE ROW
// EXCLUSIVE), and a null pid marks a prepared transaction. Rows go by pid, with relation locks
// before advisory ones within a pid.
std::vector<PgLockReport::Holder> PgLockReport::Holders(const PgConnection& db,
                                                        const QStringList& tables,
                                                        const QStringList& modes, bool advisory,
                                                        int exceptPid) {
    std::vector<Holder> holders;
    try {
        // Asked without raising: a failure here must not be told as a lock
        // wait of its own, which would ask again.
        const PgConnection::Result found = db.Ask(
            "SELECT l.pid IS NULL, l.locktype = 'advisory' OR l.mode = 'ShareRowExclusiveLock',"
            " coalesce(c.relname, ''), l.mode, coalesce(a.usename, ''),"
            " coalesce(a.application_name, ''), coalesce(host(a.client_addr), '')"
            " FROM pg_locks l LEFT JOIN pg_class c ON c.oid = l.relation"
            " LEFT JOIN pg_stat_activity a ON a.pid = l.pid"
            " WHERE l.granted AND l.pid IS DISTINCT FROM pg_backend_pid()"
            " AND l.pid IS DISTINCT FROM $6::int"
            " AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())"
            " AND ((l.locktype = 'relation' AND l.mode = ANY($2::text[]) AND l.relation IN"
            " (SELECT to_regclass(t) FROM unnest($1::text[]) t))"
            " OR (l.locktype = 'advisory' AND $3::boolean AND l.classid = $4::oid"
            " AND l.objid = $5::oid AND l.objsubid = 1 AND " +
                MayWrite("$1::text[]") +
                "))"
                " ORDER BY l.pid, l.locktype DESC",
            {PgValues::TextArray(tables), PgValues::TextArray(modes), advisory ? "true" : "false",
             QByteArray::number(WriterLockHigh), QByteArray::number(WriterLockLow),
             QByteArray::number(exceptPid)});
        // A failed or missing answer gives no holders, so the caller's message falls back on its
        // general words.
        if (!found || PQresultStatus(found.get()) != PGRES_TUPLES_OK) return holders;
        for (int row = 0; row < PQntuples(found.get()); ++row) {
            const auto text = [&](int column) {
                return QString::fromUtf8(PQgetvalue(found.get(), row, column));
            };
            Holder holder;
            // libpq gives booleans as text, "t" for true.
            holder.import = text(1) == u"t";
            holder.table = text(2);
            holder.mode = text(3);
            // A lock without a session belongs to a prepared transaction, which has no login or
            // client to name.
            if (text(0) == u"t") {
                holder.who = QStringLiteral("a prepared transaction");
            } else {
                // Builds "login "name" with application from host", leaving out each part the
                // server gave empty; a session without a login is told as a server process.
                holder.who = text(4).isEmpty() ? QStringLiteral("a server process")
                                               : QStringLiteral("login \"%1\"").arg(text(4));
                if (!text(5).isEmpty()) holder.who += QStringLiteral(" with ") + text(5);
                if (!text(6).isEmpty()) holder.who += QStringLiteral(" from ") + text(6);
            }
            holders.push_back(holder);
        }
    } catch (const DbError&) {
        // The wait and its message go on without.
    }
    return holders;
}

// Builds one statement answering 'taken', 'older' or 'ignored'. Once the stored library version
// reaches TableLockOnly, the answer is 'taken' without the advisory lock. Otherwise the lock is
// tried, and when another session holds it the answer is 'older' if that login may write, else
// 'ignored'. With an empty table there is no version test and MayWrite holds for every holder, so
// any holder means 'older'.
QByteArray PgLockReport::AdvisoryClaim(const PgConnection& db, const QString& table) {
    const QByteArray name = table.toUtf8();
    // The name goes into the SQL as a literal that libpq escapes for this connection. The memory
    // is libpq's and goes back with PQfreemem once both uses are built.
    char* literal = PQescapeLiteral(db.Handle(), name.constData(), size_t(name.size()));
    if (!literal) throw DbError(DbError::Failed, QStringLiteral("out of memory"));
    const QByteArray tables =
        table.isEmpty() ? QByteArray("ARRAY[]::text[]") : "ARRAY[" + QByteArray(literal) + "]";
    // The writers' table holds the library's version: from the version on
    // which every writer takes the table lock, no writer takes turns by the
    // advisory lock any more.
    const QByteArray lockedByTable =
        table.isEmpty()
            ? QByteArray()
            : "WHEN " + LibraryVersion::StoredOnServer(QByteArray(literal)) +
                  " >= " + QByteArray::number(LibraryVersion::TableLockOnly) + " THEN 'taken' ";
    PQfreemem(literal);
    // The transaction-level form of the lock is released when the transaction ends, so nothing has
    // to unlock it.
    return "SELECT CASE " + lockedByTable + "WHEN pg_try_advisory_xact_lock(" +
           QByteArray::number(PgConnection::WriterLockKey) +
           ") THEN 'taken' WHEN EXISTS (SELECT 1 FROM pg_locks l LEFT JOIN pg_stat_activity a ON "
           "a.pid = l.pid WHERE " +
           AdvisoryHeld + " AND " + MayWrite(tables) + ") THEN 'older' ELSE 'ignored' END";
}

// For each session that pg_blocking_pids names as blocking pid, finds the strongest granted lock
// from RowWriterConflicts on one of tables. Ordering by array_position descending puts the latest,
// and so strongest, listed mode first. A blocker without such a lock comes back with an empty
// table and mode.
std::vector<PgLockReport::Holder> PgLockReport::Blockers(const PgConnection& db, int pid,
                                                         const QStringList& tables) {
    std::vector<Holder> holders;
    try {
        const PgConnection::Result found = db.Ask(
            "SELECT coalesce(c.relname, ''), coalesce(l.mode, ''), coalesce(a.usename, ''),"
            " coalesce(a.application_name, ''), coalesce(host(a.client_addr), '')"
            " FROM unnest(pg_blocking_pids($1::int)) AS b(pid)"
            " LEFT JOIN pg_stat_activity a ON a.pid = b.pid"
            " LEFT JOIN LATERAL (SELECT k.relation, k.mode FROM pg_locks k WHERE k.pid = b.pid"
            " AND k.granted AND k.locktype = 'relation' AND k.mode = ANY($3::text[])"
            " AND k.relation IN (SELECT to_regclass(t) FROM unnest($2::text[]) t)"
            " ORDER BY array_position($3::text[], k.mode::text) DESC LIMIT 1) l ON true"
            " LEFT JOIN pg_class c ON c.oid = l.relation ORDER BY b.pid",
            {QByteArray::number(pid), PgValues::TextArray(tables),
             PgValues::TextArray(RowWriterConflicts())});
        // As in Holders, a failed answer gives no holders rather than a failure.
        if (!found || PQresultStatus(found.get()) != PGRES_TUPLES_OK) return holders;
        for (int row = 0; row < PQntuples(found.get()); ++row) {
            const auto text = [&](int column) {
                return QString::fromUtf8(PQgetvalue(found.get(), row, column));
            };
            Holder holder;
            holder.table = text(0);
            holder.mode = text(1);
            holder.who = text(2).isEmpty() ? QStringLiteral("a server process")
                                           : QStringLiteral("login \"%1\"").arg(text(2));
            if (!text(3).isEmpty()) holder.who += QStringLiteral(" with ") + text(3);
            if (!text(4).isEmpty()) holder.who += QStringLiteral(" from ") + text(4);
            holders.push_back(holder);
        }
    } catch (const DbError&) {
        // The wait goes on without.
    }
    return holders;
}

// Joins with "; " the distinct names of holders whose import flag equals imports, in the order
// first met; empty when there are none.
QString PgLockReport::Whos(const std::vector<Holder>& holders, bool imports) {
    QStringList whos;
    for (const auto& holder : holders) {
        if (holder.import == imports && !whos.contains(holder.who)) whos.append(holder.who);
    }
    return whos.join(QStringLiteral("; "));
}

// The first holder that is not another writer; the pointer is into holders and lasts as long as it
// does.
const PgLockReport::Holder* PgLockReport::TableLockHolder(const std::vector<Holder>& holders) {
    for (const auto& holder : holders) {
        if (!holder.import) return &holder;
    }
    return nullptr;
}

// An empty table means no table lock was found for the holder, so the wait is told as one on rows.
QString PgLockReport::TableLockPhrase(const Holder& holder, const char* verb) {
    if (holder.table.isEmpty()) {
        return QStringLiteral("another program (%1) %2 a lock on rows that this one changes")
            .arg(holder.who, QLatin1String(verb));
    }
    return QStringLiteral("another program (%1) %2 a lock on its table \"%3\" (%4, %5)")
        .arg(holder.who, QLatin1String(verb), holder.table, ModeName(holder.mode), TableLockKinds);
}

// Drops "Lock", upper-cases every letter and puts a space before each letter that was upper-case,
// except the first: "ShareRowExclusiveLock" gives "SHARE ROW EXCLUSIVE".
QString PgLockReport::ModeName(const QString& mode) {
    QString name;
    const QString words = QString(mode).remove(QStringLiteral("Lock"));
    for (const QChar c : words) {
        if (c.isUpper() && !name.isEmpty()) name += u' ';
        name += c.toUpper();
    }
    return name;
}

// A holder of a table lock is named before any import; without one, the notice speaks of another
// import and names its holders only when some were found.
QString PgLockReport::WaitNotice(const QString& where, const std::vector<Holder>& holders,
                                 int seconds) {
    const Holder* locker = TableLockHolder(holders);
    const QString imports = Whos(holders, true);
    return locker ? QStringLiteral(
                        "Waiting for the spell library at %1: %2; waiting up to %3 "
                        "seconds.")
                        .arg(where, TableLockPhrase(*locker, "holds"), QString::number(seconds))
                  : QStringLiteral(
                        "Waiting for another import into the spell library at %1 to "
                        "finish%2; waiting up to %3 seconds.")
                        .arg(where,
                             imports.isEmpty() ? QString()
                                               : QStringLiteral(" (%1 holds it)").arg(imports),
                             QString::number(seconds));
}

// Worded like WaitNotice but in the past, for a writer that gave up waiting; it adds that nothing
// was changed.
QString PgLockReport::WriterGaveUp(const QString& where, const std::vector<Holder>& holders,
                                   int seconds) {
    const Holder* held = TableLockHolder(holders);
    const QString heldBy = Whos(holders, true);
    return held
               ? QStringLiteral(
                     "The spell library at %1 is in use: %2 for %3 seconds, and "
                     "nothing was changed. Try again when it has finished.")
                     .arg(where, TableLockPhrase(*held, "held"), QString::number(seconds))
               : QStringLiteral(
                     "The spell library at %1 is in use: another import%2 held it "
                     "for %3 seconds, and nothing was changed. Try again when it has "
                     "finished.")
                     .arg(where, heldBy.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(heldBy),
                          QString::number(seconds));
}

// Without a table lock holder, the message names only the kinds of table lock that could be behind
// it.
QString PgLockReport::WriteBlocked(const QString& where, const std::vector<Holder>& holders,
                                   int waited) {
    if (const Holder* holder = TableLockHolder(holders)) {
        return QStringLiteral(
                   "The spell library at %1 is in use: %2 for %3 seconds. Try again when it has "
                   "finished.")
            .arg(where, TableLockPhrase(*holder, "held"), QString::number(waited));
    }
    return QStringLiteral(
               "The spell library at %1 is in use: another program held a lock on one of its "
               "tables (%2) for %3 seconds. Try again when it has finished.")
        .arg(where, TableLockKinds, QString::number(waited));
}

// The same choice for a read, whose message always ends by saying nothing was changed.
QString PgLockReport::ReadBlocked(const QString& where, const std::vector<Holder>& holders,
                                  int waited) {
    const Holder* holder = TableLockHolder(holders);
    return QStringLiteral(
               "The spell library at %1 could not be read: %2, and the read gave up after %3 "
               "seconds. Nothing was changed.")
        .arg(where,
             holder ? TableLockPhrase(*holder, "holds")
                    : QStringLiteral("another program held a lock on one of its tables (%1)")
                          .arg(TableLockKinds),
             QString::number(waited));
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/engine/DbConnection.h"
#include "library/engine/PgDeadline.h"

#include <QHash>

#include <memory>
#include <utility>

struct pg_conn;
struct pg_result;

// One connection to a PostgreSQL server through libpq. The URI and libpq's own
// settings (PGPASSWORD, ~/.pgpass, PGSERVICE, sslmode) say where and who; this
// program never reads or keeps the password itself.
//
// Nothing waits without bound: connecting has libpq's connect_timeout, lock
// waits the server's lock_timeout, and every call a deadline of the client's
// own, kept on the socket, which also holds when the server process itself is
// stopped. A connection found lost when a transaction is to begin, or when a
// statement is to run outside one, is made again once; one lost inside a
// transaction is never made again until that transaction is rolled back.
class PgConnection : public DbConnection {
public:
    // How long connecting may take (libpq's connect_timeout, kept by libpq).
    static constexpr int ConnectSeconds = 10;
    // How long a writer waits for the writers' lock, and for any lock while it
    // writes. TW_PG_LOCK_WAIT_SECONDS in the environment sets another value
    // (tests use it to meet a lock held past the wait sooner).
    static constexpr int LockWaitSeconds = 60;
    // How long anything else (a read, a statement outside a transaction) waits
    // for a lock another program holds on a table.
    static constexpr int ReadLockWaitSeconds = 5;
    // How long the server may stay silent beyond the lock wait in force before
    // the client gives up on a call. TW_PG_ANSWER_SECONDS in the environment
    // sets another value (tests use it to meet a stopped server sooner).
    static constexpr int AnswerSeconds = 20;
    // A writer that has waited this long for the server says what it waits for.
    static constexpr int WaitNoticeSeconds = 2;
    // How soon either end gives up on a link that stops answering. Idle, the
    // link is probed after KeepaliveIdleSeconds, every KeepaliveIntervalSeconds,
    // KeepaliveProbes times (both ends); data the other end does not acknowledge
    // is given up on after UnacknowledgedSeconds (the server's end). A session
    // left idle inside a transaction (its program gone) is ended by the server
    // after IdleInTransactionSeconds, longer than this program ever pauses
    // inside one. So a lost player's locks are freed within about 30 seconds.
    static constexpr int KeepaliveIdleSeconds = 10;
    static constexpr int KeepaliveIntervalSeconds = 5;
    static constexpr int KeepaliveProbes = 3;
    static constexpr int UnacknowledgedSeconds = 20;
    static constexpr int IdleInTransactionSeconds = 20;
    // How long a call that was given up waits for the server to confirm the
    // cancel before the connection is closed instead.
    static constexpr int CancelGraceSeconds = 3;
    // The key of the advisory lock the programs before the writers' table lock
    // took turns by. Writers still take it, so that old and new programs exclude
    // each other while a group upgrades, but pass by a holder whose login may
    // not write, which no import is; in pg_locks it shows as two halves.
    static constexpr quint64 WriterLockKey = 7270385140551716181ULL;
    // How long a writer pauses between its tries while an older program's
    // import holds that lock.
    static constexpr int OlderImportTurnMs = 200;

    explicit PgConnection(const QString& uri);
    ~PgConnection() override;

    // The server settings each session starts with (libpq's options), after
    // those the URI or PGOPTIONS give, so that the program's own limits hold.
    static QByteArray StartupOptions(const QString& uri);

    void Exec(const QString& sql) override;
    std::unique_ptr<DbStatement> Prepare(const QString& sql) override;
    // Writers take turns by a lock of this library held to the transaction's
    // end, which only a login that may write can take, waiting at most
    // LockWaitSeconds for one another; a writer that has to wait says so, and
    // who holds the lock, through WorkReport::Notice.
    void BeginWrite() override;
    void BeginRead() override;
    void Commit() override;
    void Rollback() override;
    // A transaction the connection was lost in stays open, spoiled, until it
    // is rolled back: a new one would need a new connection.
    bool InTransaction() const override;
    void Savepoint() override;
    void ReleaseSavepoint() override;
    void RollbackToSavepoint() override;
    bool IsRowid(const QString& table, const QString& column) const override;
    QString InsertTail() const override;
    qint64 StepInsert(DbStatement& insert) override;
    QString CaseBlindCandidates(const QString& quotedColumn) const override;
    QString AccentBlindPartCandidates(const QString& quotedColumn) const override;
    // The expression folding the text expression as SearchFold does, for
    // the ASCII it finds, with built-in functions only; the quicker form,
    // by decomposition, only where the database's text is UTF-8 (Utf8()).
    static QString AccentBlindFold(const QString& expression, bool utf8);
    bool Utf8() const;
    QString CaseBlindMatches(const QString& quotedTable, const QString& quotedColumn,
                             const QString& keys) const override;
    QString ListedKeys() const override;
    QString KeyList(const QStringList& keys) const override;
    void CreateLookupIndex(const QString& name, const QString& table, const QString& column,
                           bool unique) override;
    std::vector<IndexState> IndexStates(const QStringList& names) override;
    QString OtherIndexMaker() override;
    // Looks at the library's tables in its schema, whatever schema comes
    // first in the search_path.
    QStringList StoredCode() override;
    QString AdminTool() const override;
    QStringList StorageProblems() override;
    QString SchemaOf(const QString& table) override;
    QString Where() const override;

    // The library's tables are in this schema: every statement names them in
    // it, the session's search_path is pinned to it behind pg_catalog (so no
    // table or function of another schema stands in for the library's or for a
    // built-in), and writers lock its "Sphere Names" table. Until it is set
    // (while the tables are being created) writers exclude each other by the
    // advisory lock alone.
    void SetLibrarySchema(const QString& schema);
    QString TablesSchema() const override { return m_schema; }

    // Runs a statement with values ($1, $2 ...); throws DbError on failure.
    struct ResultDeleter {
        void operator()(pg_result* result) const noexcept;
    };
    using Result = std::unique_ptr<pg_result, ResultDeleter>;
    Result Run(const QByteArray& sql, const QList<QByteArray>& values = {}) const;
    // Runs a statement as Run does and gives its result, or the first failed
    // one, without raising what it stands for; throws DbError only when the
    // call itself is given up or the connection cannot be made again.
    Result Ask(const QByteArray& sql, const QList<QByteArray>& values = {}) const;
    // Prepares a server-side statement, runs one, and describes one; each
    // throws DbError on failure.
    void PrepareNamed(const QByteArray& name, const QByteArray& sql, int values) const;
    Result RunPrepared(const QByteArray& name, const QList<QByteArray>& values) const;
    Result DescribePrepared(const QByteArray& name) const;
    // The next result of what was sent on Handle() with PQsend*: what
    // PQgetResult gives (null after a command's last result, and between the
    // commands of a pipeline), waiting on the socket while sending what libpq
    // still holds. Throws DbError when the server stays silent past the
    // deadline: the command is cancelled and, when the server does not confirm
    // that in time, the connection is closed (a later transaction connects
    // again). The connection is in nonblocking mode.
    Result AwaitResult() const;
    // Throws the failure a result (or a missing one) stands for.
    void Check(const pg_result* result) const;
    [[noreturn]] void Raise(const pg_result* result) const;
    // The failure a result (or a missing one) stands for, for a caller that
    // raises it later: a pipeline reads every result before it throws.
    DbError Failure(const pg_result* result) const;

    // A name for a new server-side statement.
    QByteArray NextStatementName();
    // Before a call outside a transaction: connects again when the connection
    // was lost while it stood idle (the server restarted, say). Every call
    // here does this itself; a statement does it first to learn Session().
    void Ready() const;
    // Counts the sessions: server-side statements of an earlier one are gone.
    quint64 Session() const { return m_session; }
    // Gives a server-side statement back, if the session is there to take it.
    void Deallocate(const QByteArray& name) const;
    // The name of a table by its server number, and of a column of it.
    QString TableName(unsigned int table) const;
    QString ColumnName(unsigned int table, int column) const;

    pg_conn* Handle() const { return m_conn.get(); }
    // Statements need not be given back one by one when the session ends.
    bool Closing() const { return m_closing; }

private:
    // beside: a second session for asking the server about the first one
    // while it waits; it connects within libpq's shortest connect_timeout and
    // says nothing of its own waits.
    PgConnection(const QString& uri, bool beside);
    // That session, or null when it cannot be had: what it tells is a courtesy.
    std::unique_ptr<PgConnection> Beside() const;
    // Says what a writer waits for, once it has waited WaitNoticeSeconds.
    void AnnounceWait() const;
    // What holds the lock a writer's statement waited for in vain.
    QString WriteBlockedMessage() const;
    struct Finish {
        void operator()(pg_conn* conn) const noexcept;
    };
    // Runs what send sends, with the deadline; the first failed result, or the last.
    template <class Send>
    Result Call(Send send) const;
    // Drains what is left of a command's results.
    Result Collect() const;
    bool Alive() const;
    void Reconnect() const;
    // The settings every session of this program starts with.
    void StartSession() const;
    // Begins a transaction with statements under a lock_timeout of lockWait
    // seconds, connecting again once if the connection turns out lost; returns
    // the last statement's result, or the failure (with the transaction rolled
    // back) when its SQLSTATE is 55P03.
    Result Begin(const QByteArray& statements, int lockWait);
    void EndTransaction() const;
    // The message for a lock wait that ran out outside the writers' lock.
    QString LockWaitMessage() const;
    // The library's tables as its statements name them.
    QStringList QuotedLibraryTables() const;
    // The statement that pins the session's search_path to the library's schema.
    QByteArray PinSearchPath() const;

    std::unique_ptr<pg_conn, Finish> m_conn;
    // As given, for a session beside this one: libpq keeps it as well.
    QString m_uri;
    bool m_beside = false;
    QString m_where;
    PgDeadline m_deadline;
    QString m_schema;  // the library's; empty: not known yet
    int m_writeLockWait = LockWaitSeconds;
    QString m_writerTable;  // quoted, with its schema; empty: the advisory lock alone
    bool m_closing = false;
    // A write transaction is being begun: a right refused now is importing's.
    bool m_beginningWrite = false;
    quint64 m_statements = 0;
    mutable quint64 m_session = 0;
    // A transaction this program began and has not ended yet.
    mutable bool m_transactionOpen = false;
    mutable bool m_writing = false;
    // The server's lock_timeout in force, in seconds.
    mutable int m_lockWait = ReadLockWaitSeconds;
    mutable QHash<unsigned int, QString> m_tables;
    mutable QHash<QPair<unsigned int, int>, QString> m_columns;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/engine/DbConnection.h"

#include <memory>

struct sqlite3;

// One open SQLCipher database file. The handle is closed with the object.
class SqlCipherConnection : public DbConnection {
public:
    enum class Mode {
        ExistingFile,  // fails when the file is missing; never creates one
        InMemory,      // a private database in memory (path ignored)
    };

    SqlCipherConnection(const QString& path, Mode mode);
    ~SqlCipherConnection() override;

    // Keys the connection; the first read afterwards tells whether the key fits.
    void Key(const QString& password);
    // Waits up to BusyTimeoutMs for another program's lock before failing.
    void WaitWhenBusy();
    static constexpr int BusyTimeoutMs = 5000;

    void Exec(const QString& sql) override;
    std::unique_ptr<DbStatement> Prepare(const QString& sql) override;
    void BeginWrite() override;
    void BeginRead() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override;
    void Savepoint() override;
    void ReleaseSavepoint() override;
    void RollbackToSavepoint() override;
    // The rowid itself, or the INTEGER PRIMARY KEY that stands for it.
    bool IsRowid(const QString& table, const QString& column) const override;
    qint64 StepInsert(DbStatement& insert) override;
    QString CaseBlindCandidates(const QString& quotedColumn) const override;
    QString AccentBlindPartCandidates(const QString& quotedColumn) const override;
    // The name of the fold every connection registers.
    static constexpr const char* FoldFunction = "TW_FOLD";
    void CreateLookupIndex(const QString& name, const QString& table, const QString& column,
                           bool unique) override;
    std::vector<IndexState> IndexStates(const QStringList& names) override;
    QString OtherIndexMaker() override;
    QStringList StoredCode() override;
    QString AdminTool() const override;
    QStringList StorageProblems() override;
    QString SchemaOf(const QString& table) override;
    void ReadFirstRows(const QStringList& quotedTables) override;
    QString Where() const override;

    // The connection's last error as DbError with the given code; Raise throws it.
    DbError Error(int code) const;
    [[noreturn]] void Raise(int code) const;
    void Check(int code) const {
        if (code != 0) Raise(code);
    }

    sqlite3* Handle() const { return m_db.get(); }

private:
    void Run(const QString& sql);

    struct Closer {
        void operator()(sqlite3* db) const noexcept;
    };
    std::unique_ptr<sqlite3, Closer> m_db;
    QString m_path;
};

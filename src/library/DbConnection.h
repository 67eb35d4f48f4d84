#pragma once

#include "library/DbError.h"

#include <QHash>
#include <QString>

#include <memory>

class DbStatement;
struct sqlite3;

// One open SQLCipher database file. The handle is closed with the object.
class DbConnection {
public:
    enum class Mode {
        ExistingFile,  // fails when the file is missing; never creates one
        InMemory,      // a private database in memory (path ignored)
    };

    DbConnection(const QString& path, Mode mode);
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Keys the connection; the first read afterwards tells whether the key fits.
    void Key(const QString& password);
    // Runs statements that take no values.
    void Exec(const char* sql);
    // A statement prepared once per text and kept, ready to bind and step. An
    // import runs the same few statements for every spell. Leave it reset.
    DbStatement& Prepared(const QString& sql);
    // Waits up to BusyTimeoutMs for another program's lock before failing.
    void WaitWhenBusy();
    static constexpr int BusyTimeoutMs = 5000;
    bool InTransaction() const;
    // Whether a column of a table is its rowid: the rowid itself, or the
    // INTEGER PRIMARY KEY that stands for it.
    bool IsRowid(const QString& table, const QString& column) const;

    // The connection's last error as DbError with the given code; Raise throws it.
    DbError Error(int code) const;
    [[noreturn]] void Raise(int code) const;
    void Check(int code) const {
        if (code != 0) Raise(code);
    }

    sqlite3* Handle() const { return m_db.get(); }

private:
    struct Closer {
        void operator()(sqlite3* db) const noexcept;
    };
    std::unique_ptr<sqlite3, Closer> m_db;
    QHash<QString, std::shared_ptr<DbStatement>> m_prepared;
};

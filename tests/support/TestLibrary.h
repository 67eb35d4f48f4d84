// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestServer.h"
#include "library/LibrarySettings.h"
#include "library/engine/LibraryFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class DbConnection;

// Rows as a query gives them back: each row its column values, in the query's order.
using Rows = std::vector<QStringList>;

// The rows of sql on db, with values bound to ?1, ?2, ...
Rows ReadRows(DbConnection& db, const QString& sql, const QStringList& values = {});

// A new spell library for one test, in a folder of its own or in a database of
// its own on the test server, named for as long as it lives by the variables
// the programs find a library through: TW_LIBRARY, TW_LIBRARY_PASSWORD and, on
// the server, PGPASSWORD. What those variables held before comes back when it
// goes, so a test makes a new one only after the old one has gone.
class TestLibrary {
public:
    enum class Password {
        Own,              // a password of its own, named by TW_LIBRARY_PASSWORD
        SettingsDefault,  // what the settings give, as a user's own library is keyed
    };
    struct Options {
        Engine engine = Engine::File;
        Password password = Password::Own;  // a server library always has its own
        QStringList schools = LibraryFile::StandardSchools();
    };

    // Whether a library can be made on engine here: the server is there only
    // for the tests CTest runs with it.
    static bool CanMake(Engine engine);

    TestLibrary();
    explicit TestLibrary(const Options& options);
    ~TestLibrary();
    TestLibrary(const TestLibrary&) = delete;
    TestLibrary& operator=(const TestLibrary&) = delete;

    // The settings the program would open it with. A test may point them
    // elsewhere (another file, a wrong password); the straight connection
    // follows them once closed.
    LibrarySettings& Settings() { return m_settings; }
    const LibrarySettings& Settings() const { return m_settings; }
    // The test's own folder, for files beside the library.
    QString Folder() const { return m_folder.path(); }
    QString FilePath(const QString& name) const { return m_folder.filePath(name); }
    // Names a library file that does not exist in TW_LIBRARY instead.
    void MakeMissing();
    QString MissingPath() const;

    // Straight access, beside the program, for setting up and checking. The
    // connection opens at first use; keying one is slow on purpose, so one
    // serves every query until CloseDb.
    DbConnection& Db() const;
    void CloseDb() const;
    void Exec(const QString& sql, const QStringList& values = {}) const;
    Rows Query(const QString& sql, const QStringList& values = {}) const;
    // The values of a query of one column; throws on a query of more.
    QStringList Column(const QString& sql, const QStringList& values = {}) const;
    int Count(const QString& table) const;

private:
    // Sets or, without a value, clears a variable until destruction.
    void SetVariable(const char* name, const std::optional<QByteArray>& value);
    void RestoreVariables();

    QTemporaryDir m_folder;
    LibrarySettings m_settings;
    // Each variable changed and what it held before, in the order changed.
    std::vector<std::pair<const char*, std::optional<QByteArray>>> m_before;
    mutable std::unique_ptr<DbConnection> m_reader;
};

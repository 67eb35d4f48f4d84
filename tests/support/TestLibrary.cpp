// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestLibrary.h"

#include "library/Database.h"
#include "library/engine/DbConnection.h"
#include "library/engine/DbStatement.h"
#include "library/engine/LibraryEngine.h"
#include "library/engine/ServerAddress.h"

#include <QUuid>

#include <algorithm>
#include <stdexcept>

// Binds each value as text to parameter i+1 (values {"a","b"} go to ?1 and ?2), steps the
// statement to its end and reads every column of every row as text; Exec runs through here too and
// drops the rows.
Rows ReadRows(DbConnection& db, const QString& sql, const QStringList& values) {
    const std::unique_ptr<DbStatement> statement = db.Prepare(sql);
    for (int i = 0; i < values.size(); ++i) statement->Bind(i + 1, values[i]);
    Rows rows;
    while (statement->Step()) {
        QStringList row;
        for (int c = 0; c < statement->ColumnCount(); ++c) row.append(statement->ColumnText(c));
        rows.push_back(row);
    }
    return rows;
}

// A file library needs only the temporary folder, so only the server engine depends on Find, which
// may also throw when the fixture names a file it cannot read.
bool TestLibrary::CanMake(Engine engine) {
    return engine == Engine::File || TestServer::Find().has_value();
}

TestLibrary::TestLibrary() : TestLibrary(Options{}) {}

TestLibrary::TestLibrary(const Options& options) {
    if (!m_folder.isValid()) throw std::runtime_error("no temporary folder for the library");
    try {
        const QString file = FilePath(QStringLiteral("Spells.mdb"));
        // With SettingsDefault the file is named in TW_LIBRARY and TW_LIBRARY_PASSWORD is cleared,
        // so LibrarySettings::Load supplies the password a user's own library gets.
        if (options.password == Password::SettingsDefault) {
            if (options.engine == Engine::Server)
                throw std::invalid_argument("a library on the server has a password of its own");
            SetVariable("TW_LIBRARY", file.toLocal8Bit());
            SetVariable("TW_LIBRARY_PASSWORD", std::nullopt);
            m_settings = LibrarySettings::Load();
        } else {
            m_settings.path = file;
            // A fresh UUID keys each library differently from every other test's.
            m_settings.password = QUuid::createUuid().toString(QUuid::WithoutBraces);
            QString named = file;
            if (options.engine == Engine::Server) {
                const std::optional<TestServer> server = TestServer::Find();
                if (!server) throw std::runtime_error("no test server: run the test through CTest");
                // On the server the settings hold the new database's URI with its password, while
                // the variable names it without the password and PGPASSWORD carries that instead.
                m_settings.path = server->NewDatabase();
                named = ServerAddress::WithoutPassword(m_settings.path);
                SetVariable("PGPASSWORD", server->Password().toLocal8Bit());
            }
            SetVariable("TW_LIBRARY", named.toLocal8Bit());
            SetVariable("TW_LIBRARY_PASSWORD", m_settings.password.toLocal8Bit());
        }
        // Any throw from here or above puts back every variable changed so far before passing the
        // exception on, since no destructor runs for a constructor that throws.
        LibraryEngine::Create(m_settings, options.schools);
    } catch (...) {
        RestoreVariables();
        throw;
    }
}

TestLibrary::~TestLibrary() {
    // The connection closes before the variables that named the library come back.
    m_reader.reset();
    RestoreVariables();
}

void TestLibrary::MakeMissing() { SetVariable("TW_LIBRARY", MissingPath().toLocal8Bit()); }

QString TestLibrary::MissingPath() const { return FilePath(QStringLiteral("Missing.mdb")); }

DbConnection& TestLibrary::Db() const {
    // Opened at first use and kept; after a test changes Settings, CloseDb makes the next call
    // open with them.
    if (!m_reader) m_reader = LibraryEngine::Open(m_settings);
    return *m_reader;
}

void TestLibrary::CloseDb() const { m_reader.reset(); }

void TestLibrary::Exec(const QString& sql, const QStringList& values) const {
    ReadRows(Db(), sql, values);
}

Rows TestLibrary::Query(const QString& sql, const QStringList& values) const {
    return ReadRows(Db(), sql, values);
}

QStringList TestLibrary::Column(const QString& sql, const QStringList& values) const {
    QStringList column;
    for (const QStringList& row : Query(sql, values)) {
        if (row.size() != 1)
            throw std::logic_error("not a query of one column: " + sql.toStdString());
        column.append(row.first());
    }
    return column;
}

// The table name goes through DbConnection::Quote before entering the SQL; the single row and
// column of count(*) give the number.
int TestLibrary::Count(const QString& table) const {
    return Query(QStringLiteral("SELECT count(*) FROM %1").arg(DbConnection::Quote(table)))
        .at(0)
        .at(0)
        .toInt();
}

// Only a name's first change records what it held before, or that it was unset, so setting
// TW_LIBRARY twice still restores the value from before the library. Names are kept as pointers,
// so each caller passes a string literal.
void TestLibrary::SetVariable(const char* name, const std::optional<QByteArray>& value) {
    const bool seen = std::any_of(m_before.begin(), m_before.end(), [name](const auto& before) {
        return qstrcmp(before.first, name) == 0;
    });
    if (!seen) {
        m_before.emplace_back(name, qEnvironmentVariableIsSet(name)
                                        ? std::optional<QByteArray>(qgetenv(name))
                                        : std::nullopt);
    }
    if (value) {
        qputenv(name, *value);
    } else {
        qunsetenv(name);
    }
}

void TestLibrary::RestoreVariables() {
    // Walks the records newest first, putting back each value or unsetting a variable that was
    // unset, then forgets them so a second call changes nothing.
    for (auto before = m_before.rbegin(); before != m_before.rend(); ++before) {
        if (before->second) {
            qputenv(before->first, *before->second);
        } else {
            qunsetenv(before->first);
        }
    }
    m_before.clear();
}

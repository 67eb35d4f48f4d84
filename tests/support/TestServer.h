// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <ostream>
#include <string>

// The engines a test library can be on: a protected file, or a database on
// the private test server.
enum class Engine { File, Server };
std::string EngineName(Engine engine);
inline constexpr Engine Engines[] = {Engine::File, Engine::Server};
inline void PrintTo(Engine engine, std::ostream* os) { *os << EngineName(engine); }

// The private PostgreSQL server CTest starts for the tests that ask for it
// (TW_TEST_PG_ENV names the file that describes it).
class TestServer {
public:
    // The server, or nothing when the test runs outside CTest's fixture;
    // throws when the fixture names a server that cannot be found.
    static std::optional<TestServer> Find();

    // A new, empty database of its own; its URI carries the password.
    QString NewDatabase() const;
    const QString& Password() const { return m_values[QStringLiteral("TW_TEST_PG_PASSWORD")]; }
    QString Value(const char* key) const { return m_values.value(QString::fromLatin1(key)); }

private:
    mutable QHash<QString, QString> m_values;
};

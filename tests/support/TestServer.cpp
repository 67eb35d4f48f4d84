// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestServer.h"

#include "library/engine/PgConnection.h"

#include <QAtomicInt>
#include <QFile>
#include <QUuid>

#include <stdexcept>

// Reads KEY=value lines: a line with no '=' or with '=' first is skipped, and the value is
// everything after the first '='. No variable means no server; an unreadable file or one without
// TW_TEST_PG_URI throws.
std::optional<TestServer> TestServer::Find() {
    const QString path = qEnvironmentVariable("TW_TEST_PG_ENV");
    if (path.isEmpty()) return std::nullopt;
    // Named but not there: the server did not start, which must fail, not skip.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the test server's file cannot be read: " + path.toStdString());
    TestServer server;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            server.m_values.insert(QString::fromUtf8(line.left(eq)),
                                   QString::fromUtf8(line.mid(eq + 1)));
    }
    if (server.Value("TW_TEST_PG_URI").isEmpty())
        throw std::runtime_error("the test server's file names no URI: " + path.toStdString());
    return server;
}

QString TestServer::NewDatabase() const {
    // The name is "tw_" and the first 20 hex digits of a dashless UUID, so it goes into CREATE
    // DATABASE unquoted.
    const QString name =
        QStringLiteral("tw_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
    PgConnection admin(Value("TW_TEST_PG_URI"));
    admin.Exec(QStringLiteral("CREATE DATABASE %1").arg(name));
    QString uri = Value("TW_TEST_PG_URI");
    // Drops as many characters from the end of the admin URI as "postgres" has and appends the new
    // name, so it takes the admin URI to end in that database name.
    uri.chop(QStringLiteral("postgres").size());
    return uri + name;
}

std::string EngineName(Engine engine) { return engine == Engine::File ? "File" : "Server"; }

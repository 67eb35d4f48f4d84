// SPDX-License-Identifier: GPL-3.0-or-later
// A new library, as the engines' own tools show its tables, indexes and
// version, against the dumps kept in tests/data/library: however the program
// comes to write its statements, "tw-library create" makes the same library.
#include "ProcessRun.h"
#include "QStringPrinter.h"
#include "TestServer.h"
#include "library/engine/ServerAddress.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

const QString TwLibrary = QStringLiteral(TW_BIN_DIR "/tw-library");

struct NewLibraryCase {
    const char* title;
    Engine engine;
    const char* dump;  // in tests/data/library
};

const NewLibraryCase Cases[] = {
    {.title = "FileSchemaAsTheShellShowsIt",
     .engine = Engine::File,
     .dump = "new-library.sqlite.txt"},
    {.title = "ServerSchemaAsPgDumpShowsIt",
     .engine = Engine::Server,
     .dump = "new-library.pg_dump.sql"},
};

void PrintTo(const NewLibraryCase& c, std::ostream* os) { *os << c.title; }

class NewLibrary : public ::testing::TestWithParam<NewLibraryCase> {
protected:
    // Makes the library with tw-library, as a person does, through the
    // variables it finds a library by.
    static void Create(const QString& named, const QString& password,
                       const QString& serverPassword = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TW_LIBRARY"), named);
        environment.insert(QStringLiteral("TW_LIBRARY_PASSWORD"), password);
        if (!serverPassword.isEmpty())
            environment.insert(QStringLiteral("PGPASSWORD"), serverPassword);
        const ProcessRun create =
            ProcessRun::Run(TwLibrary, {QStringLiteral("create")}, environment);
        ASSERT_EQ(create.exitCode, 0) << create.err.toStdString();
    }

    // What differs from one run of the server to the next: the versions of the
    // server and of pg_dump, the key of pg_dump's \restrict lines, the login
    // that made the library and so owns it.
    static QString Normalised(QString dump, const QString& login) {
        static const QRegularExpression version(
            QStringLiteral("^(-- Dumped (?:from database|by pg_dump) version) .*$"),
            QRegularExpression::MultilineOption);
        static const QRegularExpression restrict(QStringLiteral("^(\\\\(?:un)?restrict) \\S+$"),
                                                 QRegularExpression::MultilineOption);
        dump.replace(version, QStringLiteral("\\1 N"));
        dump.replace(restrict, QStringLiteral("\\1 KEY"));
        dump.replace(QStringLiteral(" OWNER TO %1;").arg(login),
                     QStringLiteral(" OWNER TO LOGIN;"));
        dump.replace(QStringLiteral("; Owner: %1\n").arg(login),
                     QStringLiteral("; Owner: LOGIN\n"));
        return dump;
    }
};

TEST_P(NewLibrary, IsMadeAsBefore) {
    const NewLibraryCase& c = GetParam();
    QString made;
    if (c.engine == Engine::File) {
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
        if (shell.isEmpty()) GTEST_SKIP() << "no sqlcipher shell";
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString file = folder.filePath(QStringLiteral("Spells.mdb"));
        const QString password = QUuid::createUuid().toString(QUuid::WithoutBraces);
        Create(file, password);
        if (HasFatalFailure()) return;
        QProcess p;
        p.start(shell, {file});
        p.write("PRAGMA key = '" + password.toUtf8() + "';\n.schema\nPRAGMA user_version;\n");
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.readAllStandardError(), QByteArray());
        made = QString::fromUtf8(p.readAllStandardOutput());
    } else {
        const std::optional<TestServer> server = TestServer::Find();
        ASSERT_TRUE(server) << "no test server: run the test through CTest";
        const QString pgDump = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
        ASSERT_FALSE(pgDump.isEmpty()) << "no pg_dump beside the test server";
        const QString uri = server->NewDatabase();
        Create(ServerAddress::WithoutPassword(uri), QString(), server->Password());
        if (HasFatalFailure()) return;
        const ProcessRun dump = ProcessRun::Run(
            pgDump, {QStringLiteral("--schema-only"), QStringLiteral("--dbname=") + uri});
        ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
        made = Normalised(QString::fromUtf8(dump.out), server->Value("TW_TEST_PG_USER"));
    }

    QFile kept(QStringLiteral(TW_TEST_DATA "/library/") + QString::fromLatin1(c.dump));
    const QString expected =
        kept.open(QIODevice::ReadOnly) ? QString::fromUtf8(kept.readAll()) : QString();
    if (made != expected) {
        // Beside the test, for a change to the tables that is meant: compare
        // and take it in place of the kept dump.
        QFile actual(QDir::current().filePath(QString::fromLatin1(c.dump) + ".actual"));
        if (actual.open(QIODevice::WriteOnly)) actual.write(made.toUtf8());
        ADD_FAILURE() << "the new library differs from " << kept.fileName().toStdString()
                      << "; it is written to " << actual.fileName().toStdString();
    }
    EXPECT_EQ(made.toStdString(), expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Engines, NewLibrary, ::testing::ValuesIn(Cases),
                         [](const auto& p) { return std::string(p.param.title); });

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// tw-library schools --add on both engines: what it adds to the list of
// schools, what it leaves, what it refuses whole, and the login that may only
// read a library on a server.
#include "LibraryFixture.h"
#include "ProcessRun.h"
#include "TestServer.h"
#include "library/SchoolNames.h"
#include "library/engine/PgConnection.h"
#include "library/engine/ServerAddress.h"

#include <QUuid>

namespace {

// The program is built into TW_BIN_DIR and every test here runs it as a separate process, so what
// is checked is its exit code, its two output streams and what it left in the library.
const QString TwLibrary = QStringLiteral(TW_BIN_DIR "/tw-library");

// The engine under test is the test parameter, so each TEST_P runs once for every engine it is
// instantiated with.
class SchoolsAdd : public LibraryFixture, public ::testing::WithParamInterface<Engine> {
protected:
    Engine LibraryEngine() const override { return GetParam(); }

    // A TW_LIBRARY inherited from the shell running the tests is removed so that only --library
    // picks the library. HOME points at the fixture's folder instead of the user's. The password
    // is passed only when the library's settings carry one.
    ProcessRun Run(const QString& library, const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("TW_LIBRARY"));
        env.insert(QStringLiteral("HOME"), Folder());
        if (!Settings().password.isEmpty())
            env.insert(QStringLiteral("TW_LIBRARY_PASSWORD"), Settings().password);
        return ProcessRun::Run(TwLibrary, QStringList{QStringLiteral("--library"), library} + args,
                               env);
    }
    // Reads the list through the fixture's own library handle rather than through the program, so
    // the check does not depend on anything the program printed.
    QStringList Listed() { return Library()->Fetch_Schools_List(); }
};

TEST_P(SchoolsAdd, AddsWhatTheListLacksAndRefusesWhatItCannotHold) {
    // This name is one character over the limit; the expected message below gives 101 against a
    // limit of 100, and shows the name cut to twenty characters followed by "...".
    const QString longName(SchoolNames::MaxLength + 1, u'x');
    struct Case {
        const char* title;
        QStringList names;
        // Exit code: 0 when the command ran, even if it added nothing; 1 when it refused the
        // names; 2 when it was called without any.
        int status;
        // Both streams default to empty, so a case that sets only one of them also requires the
        // other to stay silent.
        QString out = {};
        QString err = {};
        QStringList listed = {};  // the list afterwards
    };
    const QStringList before{"Abjuration", "Alteration"};
    // The lines announcing added names come before the lines about names already held. In the
    // third case ALTERATION is given first but is reported after "évocation". "ÉVOCATION" counts
    // as held because "évocation" was added earlier in the same command, so case folding reaches
    // beyond ASCII. A refusal is all or nothing: in the too-long case "Evocation" is not added
    // either.
    const Case cases[] = {
        {.title = "Added, trimmed, in the list's order",
         .names = {"Evocation", "  Conjuration  "},
         .status = 0,
         .out =
             "Added the school \"Evocation\"\nAdded the school \"Conjuration\"\n2 schools added\n",
         .listed = {"Abjuration", "Alteration", "Conjuration", "Evocation"}},
        {.title = "Already there",
         .names = {"Abjuration"},
         .status = 0,
         .out = "The list of schools holds \"Abjuration\" already; left as it is\n"
                "0 schools added\n",
         .listed = before},
        {.title = "In another letter case, and given twice",
         .names = {"ALTERATION", "évocation", "ÉVOCATION"},
         .status = 0,
         .out = "Added the school \"évocation\"\n"
                "The list of schools holds \"ALTERATION\" already; left as it is\n"
                "The list of schools holds \"ÉVOCATION\" already; left as it is\n"
                "1 school added\n",
         .listed = {"Abjuration", "Alteration", "évocation"}},
        {.title = "Too long: nothing added, not even the name beside it",
         .names = {"Evocation", longName},
         .status = 1,
         .err = "tw-library: The school \"xxxxxxxxxxxxxxxxxxxx...\" is 101 characters long; the "
                "list of schools holds names of at most 100.\n",
         .listed = before},
        {.title = "Empty once trimmed",
         .names = {"   "},
         .status = 1,
         .err = "tw-library: A school has a name; an empty one is not added.\n",
         .listed = before},
        {.title = "A line break the list, one name a line, cannot hold",
         .names = {"Evo\ncation"},
         .status = 1,
         .err = "tw-library: The school \"Evo\\ncation\" holds a line break or another control "
                "character, which the list of schools, one name a line, cannot hold.\n",
         .listed = before},
        {.title = "No name",
         .names = {},
         .status = 2,
         .err = "tw-library: schools --add needs at least one NAME\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case starts from the two schools of a new library.
        Exec(QStringLiteral("Delete from \"Sphere Names\""));
        // The school list lives in the "Sphere Names" table. Resetting it here keeps one case's
        // additions out of the next case.
        for (const QString& school : before)
            Exec(QStringLiteral("Insert into \"Sphere Names\" (\"Sphere_Name\") values (?1)"),
                 {school});
        const ProcessRun r = Run(Settings().path, QStringList{"schools", "--add"} + c.names);
        EXPECT_EQ(r.exitCode, c.status);
        EXPECT_EQ(QString::fromUtf8(r.out), c.out);
        // A usage error goes on to print usage text after the first line, so only the start of
        // stderr is compared. The list is not checked, because the command never reached it.
        if (c.status == 2) {
            EXPECT_TRUE(QString::fromUtf8(r.err).startsWith(c.err)) << r.err.toStdString();
            continue;
        }
        EXPECT_EQ(QString::fromUtf8(r.err), c.err);
        EXPECT_EQ(Listed(), c.listed);
    }
}

// Each instance is named after its engine, so a failure shows which engine it came from.
INSTANTIATE_TEST_SUITE_P(Engines, SchoolsAdd, ::testing::ValuesIn(Engines),
                         [](const auto& p) { return std::string(EngineName(p.param)); });

// Reuses the fixture but is instantiated only with Engine::Server, since logins and grants exist
// only on a server.
class SchoolsAddOnServer : public SchoolsAdd {};

// A login that may only read is refused in the words of every other write, and
// the list stays as it was.
TEST_P(SchoolsAddOnServer, AReadingLoginIsRefused) {
    // The random suffix is eight hex digits of a fresh UUID, so each run creates a role that no
    // earlier run created.
    const QString name =
        QStringLiteral("reader_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    // Id128 yields 32 hex digits with no braces or hyphens, which keeps the password free of
    // quotes inside the SQL literal below. The role name, by contrast, goes through
    // DbConnection::Quote.
    const QString password = QUuid::createUuid().toString(QUuid::Id128);
    PgConnection(Settings().path)
        .Exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'")
                  .arg(DbConnection::Quote(name), password));
    // The grant is given through the program itself, under the owner's login. An ASSERT is used
    // because the checks that follow mean nothing unless the login can read.
    ASSERT_EQ(Run(Settings().path, {"grant", name, "--read"}).exitCode, 0);
    const std::optional<TestServer> server = TestServer::Find();
    // The text after the last '/' of the owner's address is taken as the database name and reused
    // in the reader's address.
    const QString shown = ServerAddress::WithoutPassword(Settings().path);
    const QString uri = QStringLiteral("postgresql://%1:%2@%3:%4/%5")
                            .arg(name, password, server->Value("TW_TEST_PG_HOST"),
                                 server->Value("TW_TEST_PG_PORT"), shown.section(u'/', -1));
    // This is the reader's address as the refusal is expected to show it, with the password left
    // out.
    const QString readerShown = ServerAddress::WithoutPassword(uri);

    const ProcessRun r = Run(uri, {"schools", "--add", "Evocation"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    const QString err = QString::fromUtf8(r.err);
    // Only the start and the end of the message are fixed. The server's own wording after
    // "permission denied for " sits between them and is not pinned down.
    EXPECT_TRUE(err.startsWith(
        QStringLiteral("tw-library: The login \"%1\" has no right to import into the spell "
                       "library at %2 (the server says: permission denied for ")
            .arg(name, readerShown)))
        << err.toStdString();
    EXPECT_TRUE(err.endsWith(
        QStringLiteral("). Its owner gives that right with \"tw-library grant %1 --write\".\n")
            .arg(name)))
        << err.toStdString();
    // The new library's two schools are still all the list holds.
    EXPECT_EQ(Listed(), (QStringList{"Abjuration", "Alteration"}));
}

INSTANTIATE_TEST_SUITE_P(Server, SchoolsAddOnServer, ::testing::Values(Engine::Server),
                         [](const auto& p) { return std::string(EngineName(p.param)); });

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// A library on the private test server shared as a group shares it: the game
// master's login owns it and grants each player's login, or a group role, the
// right to read or to import; a login without a right is told which one and
// how its owner gives it.
#include "LibraryFixture.h"
#include "ProcessRun.h"
#include "TestServer.h"
#include "library/engine/DbError.h"
#include "library/engine/LibrarySchema.h"
#include "library/engine/LibraryVersion.h"
#include "library/engine/PgConnection.h"
#include "library/engine/SchemaExposure.h"
#include "library/engine/ServerAddress.h"
#include "model/WorkReport.h"

#include <QFile>
#include <QScopeGuard>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

const QString TwLibrary = QStringLiteral(TW_BIN_DIR "/tw-library");

// A role of the test server. Roles belong to the whole server, which every test
// program shares, so each name is new; the server goes with the test run.
struct Role {
    QString name;
    QString uri;    // the test's library as this role logs in to it, password included
    QString shown;  // that address as messages show it
};

class GroupRights : public LibraryFixture {
protected:
    Engine LibraryEngine() const override { return Engine::Server; }

    void SetUp() override {
        LibraryFixture::SetUp();
        if (IsSkipped()) return;
        server = TestServer::Find();
        ownerShown = ServerAddress::WithoutPassword(Settings().path);
        spellFile = InFolder(QStringLiteral("Players.spel"));
        QFile file(spellFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "For Tomewright Use Only\r\n1\r\nMirror Hail||2||Common||||1||2||V,S||Touch||1 "
            "round||One creature||Round(s)||1||None||Ice.||Group||Alteration\r\n");
    }

    // Runs SQL as the server's superuser, in the test's database.
    void Admin(const QString& sql) { PgConnection(Settings().path).Exec(sql); }

    // A new role; a login has a password and may connect.
    Role MakeRole(const QString& base, bool login = true) {
        Role role;
        role.name = base + u'_' + QUuid::createUuid().toString(QUuid::Id128).left(8);
        const QString password = QUuid::createUuid().toString(QUuid::Id128);
        Admin(QStringLiteral("CREATE ROLE %1 %2")
                  .arg(DbConnection::Quote(role.name),
                       login ? QStringLiteral("LOGIN PASSWORD '%1'").arg(password)
                             : QStringLiteral("NOLOGIN")));
        role.uri = QStringLiteral("postgresql://%1:%2@%3:%4/%5")
                       .arg(role.name, password, server->Value("TW_TEST_PG_HOST"),
                            server->Value("TW_TEST_PG_PORT"), ownerShown.section(u'/', -1));
        role.shown = ServerAddress::WithoutPassword(role.uri);
        return role;
    }

    // tw-library on the library as role, or as its owner.
    ProcessRun As(const Role& role, const QStringList& args) { return Run(role.uri, args); }
    ProcessRun AsOwner(const QStringList& args) { return Run(Settings().path, args); }

    ProcessRun Run(const QString& library, const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"PGPASSWORD", "TW_LIBRARY", "PGSERVICE"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), Folder());  // no ~/.pgpass of the machine's
        return ProcessRun::Run(TwLibrary, QStringList{QStringLiteral("--library"), library} + args,
                               env);
    }

    // Takes the writers' table lock as role would: the lock needs the
    // rights to change the table.
    bool MayLock(const Role& role) {
        PgConnection db(role.uri);
        db.Exec(QStringLiteral("BEGIN"));
        try {
            db.Exec(QStringLiteral("LOCK TABLE \"Sphere Names\" IN SHARE ROW EXCLUSIVE MODE"));
        } catch (const DbError& e) {
            EXPECT_EQ(e.Code(), DbError::Denied) << e.Message().toStdString();
            return false;
        }
        db.Exec(QStringLiteral("ROLLBACK"));
        return true;
    }

    // The message of a right refused, up to the table the server named.
    static QString RefusedStart(const Role& role, const char* right) {
        return QStringLiteral(
                   "The login \"%1\" has no right to %2 the spell library at %3 (the "
                   "server says: permission denied for ")
            .arg(role.name, QString::fromLatin1(right), role.shown);
    }
    static QString RefusedEnd(const Role& role, const char* option) {
        return QStringLiteral("). Its owner gives that right with \"tw-library grant %1 --%2\".")
            .arg(role.name, QString::fromLatin1(option));
    }

    std::optional<TestServer> server;
    QString ownerShown;
    QString spellFile;
};

// --read lets a login use every list and read-back command, but not import nor
// take the writers' lock; the import is refused with the grant that allows it,
// on the command line and in the library object the window uses alike.
TEST_F(GroupRights, AReadingLoginListsButMayNotImport) {
    ASSERT_EQ(AsOwner({"import", spellFile}).exitCode, 0);
    const Role anna = MakeRole(QStringLiteral("anna"));
    const ProcessRun granted = AsOwner({"grant", anna.name, "--read"});
    EXPECT_EQ(granted.exitCode, 0) << granted.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(granted.out),
              QStringLiteral("Granted reading of the spell library at %1 to \"%2\"\n")
                  .arg(ownerShown, anna.name));

    const QStringList reads[] = {{"schools"},
                                 {"spells", "--name", "hail"},
                                 {"spellbooks"},
                                 {"export", "-o", InFolder("out.spel")}};
    for (const QStringList& read : reads) {
        SCOPED_TRACE(read.join(u' ').toStdString());
        const ProcessRun r = As(anna, read);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
    EXPECT_TRUE(QString::fromUtf8(As(anna, {"spells"}).out).contains(u"Mirror Hail"));

    const ProcessRun import = As(anna, {"import", spellFile});
    EXPECT_EQ(import.exitCode, 1);
    const QString err = QString::fromUtf8(import.err);
    EXPECT_TRUE(
        err.startsWith(spellFile + QStringLiteral(": ") + RefusedStart(anna, "import into")))
        << err.toStdString();
    EXPECT_TRUE(err.endsWith(RefusedEnd(anna, "write") +
                             QStringLiteral(" Kept 0 spells added, 0 overwritten, 0 left alone\n")))
        << err.toStdString();
    EXPECT_FALSE(MayLock(anna));

    LibrarySettings own = Settings();
    own.path = anna.uri;
    TW_Library library(own);
    ASSERT_FALSE(library.ConnectionFailure());
    EXPECT_EQ(library.Fetch_Schools_List(), (QStringList{"Abjuration", "Alteration"}));
    Load({{"Frost Lance", {"Alteration"}}});
    try {
        library.ImportSpells(Checked());
        ADD_FAILURE() << "a reading login imported";
    } catch (const TW_Error& e) {
        EXPECT_TRUE(e.Description().startsWith(RefusedStart(anna, "import into")))
            << e.Description().toStdString();
        EXPECT_TRUE(e.Description().contains(RefusedEnd(anna, "write")));
    }
    EXPECT_EQ(Count(QStringLiteral("Spells")), 1);
}

// A login without any right is told, for reading and for importing, the right
// it lacks and the grant that gives it; one that may not use the library's
// schema is told that, never that the database holds no library.
TEST_F(GroupRights, ALoginWithoutARightIsToldWhichAndHowToGetIt) {
    const Role bob = MakeRole(QStringLiteral("bob"));
    const ProcessRun read = As(bob, {"spells"});
    EXPECT_EQ(read.exitCode, 1);
    const QString readErr = QString::fromUtf8(read.err);
    EXPECT_TRUE(readErr.startsWith(QStringLiteral("tw-library: ") + RefusedStart(bob, "read")))
        << readErr.toStdString();
    EXPECT_TRUE(readErr.endsWith(RefusedEnd(bob, "read") + u'\n')) << readErr.toStdString();
    const ProcessRun import = As(bob, {"import", spellFile});
    EXPECT_EQ(import.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(import.err).contains(RefusedEnd(bob, "write")))
        << import.err.toStdString();

    // The database's default lets every login use the schema public.
    Admin(QStringLiteral("REVOKE ALL ON SCHEMA public FROM PUBLIC"));
    const QString noSchema =
        QStringLiteral(
            "tw-library: The login \"%1\" has no right to use the schema \"public\" "
            "that holds the spell library at %2. Its owner gives the right to read "
            "it with \"tw-library grant %1 --read\".\n")
            .arg(bob.name, bob.shown);
    for (const QStringList& args : {QStringList{"schools"}, QStringList{"import", spellFile}}) {
        const ProcessRun r = As(bob, args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(QString::fromUtf8(r.err), noSchema);
    }
    ASSERT_EQ(AsOwner({"grant", bob.name, "--read"}).exitCode, 0);
    EXPECT_EQ(As(bob, {"schools"}).exitCode, 0);
    // The schema public stays usable after revoke: others rely on it.
    ASSERT_EQ(AsOwner({"revoke", bob.name}).exitCode, 0);
    const ProcessRun revoked = As(bob, {"schools"});
    EXPECT_EQ(revoked.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(revoked.err).endsWith(RefusedEnd(bob, "read") + u'\n'))
        << revoked.err.toStdString();
}

// Each refusal of grant and revoke: one line, nothing changed.
TEST_F(GroupRights, GrantAndRevokeRefuseWhatTheyMustNotDo) {
    const Role anna = MakeRole(QStringLiteral("anna"));
    ASSERT_EQ(AsOwner({"grant", anna.name, "--write"}).exitCode, 0);
    const Role bob = MakeRole(QStringLiteral("bob"));
    const Role carl = MakeRole(QStringLiteral("carl"));
    ASSERT_EQ(AsOwner({"grant", carl.name, "--read"}).exitCode, 0);
    const QString owner = server->Value("TW_TEST_PG_USER");
    const QString ownerOnly = QStringLiteral(
        "tw-library: Only the owner of the spell library at %1 (the role \"%2\") gives rights to "
        "it and takes them away; the login \"%3\" is not its owner.\n");
    const QString ownsIt = QStringLiteral(
                               "tw-library: The role \"%1\" owns the spell library at %2; its "
                               "owner's rights are never taken away.\n")
                               .arg(owner, ownerShown);
    struct Case {
        const char* title;
        const Role* login;  // the owner when null
        QStringList args;
        int status;
        QString err;
    };
    const Case cases[] = {
        {"a role that does not exist",
         nullptr,
         {"grant", "nobody_there", "--read"},
         1,
         QStringLiteral("tw-library: The server of the spell library at %1 has no role "
                        "\"nobody_there\". Make it first (CREATE ROLE in psql).\n")
             .arg(ownerShown)},
        {"revoking the owner", nullptr, {"revoke", owner}, 1, ownsIt},
        {"granting the owner reading", nullptr, {"grant", owner, "--read"}, 1, ownsIt},
        {"granting the owner importing", nullptr, {"grant", owner, "--write"}, 1, ownsIt},
        {"importing for every login",
         nullptr,
         {"grant", "PUBLIC", "--write"},
         2,
         QStringLiteral("tw-library: PUBLIC may only read: grant --write to a login or a group "
                        "role\nTry 'tw-library --help' for more information.\n")},
        {"a login that is no owner grants",
         &anna,
         {"grant", bob.name, "--read"},
         1,
         ownerOnly.arg(anna.shown, owner, anna.name)},
        {"a login that is no owner revokes",
         &anna,
         {"revoke", anna.name},
         1,
         ownerOnly.arg(anna.shown, owner, anna.name)},
        {"a reading login grants",
         &carl,
         {"grant", carl.name, "--write"},
         1,
         ownerOnly.arg(carl.shown, owner, carl.name)},
        {"a reading login revokes",
         &carl,
         {"revoke", anna.name},
         1,
         ownerOnly.arg(carl.shown, owner, carl.name)},
        {"a reading login upgrades",
         &carl,
         {"upgrade"},
         1,
         QStringLiteral("tw-library: Only the owner of the spell library at %1 (the role \"%2\") "
                        "can upgrade it; the login \"%3\" is not its owner.\n")
             .arg(carl.shown, owner, carl.name)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const ProcessRun r = c.login ? As(*c.login, c.args) : AsOwner(c.args);
        EXPECT_EQ(r.exitCode, c.status);
        EXPECT_EQ(QString::fromUtf8(r.err), c.err);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    EXPECT_EQ(As(bob, {"schools"}).exitCode, 1) << "a refused grant gave a right";
    EXPECT_EQ(As(anna, {"import", spellFile}).exitCode, 0) << "a refused revoke took a right";
    EXPECT_EQ(As(carl, {"import", spellFile}).exitCode, 1) << "a refused grant gave a right";
    const ProcessRun ownImport = AsOwner({"import", spellFile});
    EXPECT_EQ(ownImport.exitCode, 0)
        << "a refused grant took the owner's rights: " << ownImport.err.toStdString();
}

// PUBLIC may be given reading: every login of the database then reads, none
// imports, until revoke takes it back.
TEST_F(GroupRights, PublicReadsUntilRevoked) {
    const Role bob = MakeRole(QStringLiteral("bob"));
    const ProcessRun granted = AsOwner({"grant", "public", "--read"});
    EXPECT_EQ(QString::fromUtf8(granted.out),
              QStringLiteral("Granted reading of the spell library at %1 to every login (PUBLIC)\n")
                  .arg(ownerShown));
    EXPECT_EQ(As(bob, {"schools"}).exitCode, 0);
    EXPECT_EQ(As(bob, {"import", spellFile}).exitCode, 1);
    EXPECT_FALSE(MayLock(bob));
    const ProcessRun revoked = AsOwner({"revoke", "PUBLIC"});
    EXPECT_EQ(QString::fromUtf8(revoked.out),
              QStringLiteral("Revoked reading and importing of the spell library at %1 from "
                             "every login (PUBLIC)\n")
                  .arg(ownerShown));
    EXPECT_EQ(As(bob, {"schools"}).exitCode, 1);
}

// The PostgreSQL way to give every player the same rights: a group role, named
// here as only quoting keeps whole. Its members import (the rowid columns need
// no right of their own) and take the writers' lock; revoking a member's own
// rights says that the group's remain.
TEST_F(GroupRights, AGroupRoleGivesItsMembersItsRights) {
    const Role players = MakeRole(QStringLiteral("Sky \"Watch\"; players"), false);
    const Role anna = MakeRole(QStringLiteral("anna"));
    const ProcessRun granted = AsOwner({"grant", players.name, "--write"});
    ASSERT_EQ(granted.exitCode, 0) << granted.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(granted.out),
              QStringLiteral("Granted reading and importing of the spell library at %1 to \"%2\"\n")
                  .arg(ownerShown, players.name));
    EXPECT_FALSE(MayLock(anna));
    Admin(QStringLiteral("GRANT %1 TO %2")
              .arg(DbConnection::Quote(players.name), DbConnection::Quote(anna.name)));

    const ProcessRun import = As(anna, {"import", spellFile});
    EXPECT_EQ(import.exitCode, 0) << import.err.toStdString();
    EXPECT_EQ(Spells(), (Rows{{"Mirror Hail", "2"}}));
    EXPECT_TRUE(MayLock(anna));

    const ProcessRun own = AsOwner({"revoke", anna.name});
    EXPECT_EQ(QString::fromUtf8(own.out),
              QStringLiteral("Revoked reading and importing of the spell library at %1 from "
                             "\"%2\"; \"%2\" still has reading and importing as a member of "
                             "another role, or through PUBLIC\n")
                  .arg(ownerShown, anna.name));
    ASSERT_EQ(AsOwner({"grant", players.name, "--read"}).exitCode, 0);
    EXPECT_FALSE(MayLock(anna)) << "--read left the group importing";
    ASSERT_EQ(AsOwner({"revoke", players.name}).exitCode, 0);
    EXPECT_EQ(As(anna, {"schools"}).exitCode, 1);
}

// A library without a version is brought up to date only by its owner's
// upgrade: an importing player goes on without a word, as its owner's import
// would, and may not upgrade it.
TEST_F(GroupRights, APlayerImportsIntoALibraryWithoutAVersion) {
    Exec(QStringLiteral("COMMENT ON TABLE \"Sphere Names\" IS NULL"));
    const Role anna = MakeRole(QStringLiteral("anna"));
    ASSERT_EQ(AsOwner({"grant", anna.name, "--write"}).exitCode, 0);
    QStringList notices;
    WorkReport::SetListener([&notices](WorkReport::Kind kind, const QString& text) {
        if (kind == WorkReport::Kind::Notice) notices.append(text);
    });
    LibrarySettings own = Settings();
    own.path = anna.uri;
    Load({{"Frost Lance", {"Alteration"}}});
    EXPECT_EQ(TW_Library(own).ImportSpells(Checked()).added, 1);
    WorkReport::SetListener({});
    EXPECT_EQ(notices, QStringList());
    EXPECT_EQ(LibraryVersion::Stored(Db()), 0);

    const ProcessRun upgrade = As(anna, {"upgrade"});
    EXPECT_EQ(upgrade.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(upgrade.err),
              QStringLiteral("tw-library: Only the owner of the spell library at %1 (the role "
                             "\"%2\") can upgrade it; the login \"%3\" is not its owner.\n")
                  .arg(anna.shown, server->Value("TW_TEST_PG_USER"), anna.name));
    EXPECT_EQ(LibraryVersion::Stored(Db()), 0);
}

// A lookup index dropped by hand, which only the owner may make again: a
// player's import goes on without it and is told, once, what the owner runs;
// the owner's next import makes it again.
TEST_F(GroupRights, APlayerImportsWithoutADroppedLookupIndex) {
    Exec(QStringLiteral("DROP INDEX \"TW_Spells_Name\""));
    Exec(QStringLiteral("DROP INDEX \"TW_SpellandSphere_Name\""));
    const Role anna = MakeRole(QStringLiteral("anna"));
    ASSERT_EQ(AsOwner({"grant", anna.name, "--write"}).exitCode, 0);
    QStringList notices;
    WorkReport::SetListener([&notices](WorkReport::Kind kind, const QString& text) {
        if (kind == WorkReport::Kind::Notice) notices.append(text);
    });
    LibrarySettings own = Settings();
    own.path = anna.uri;
    Load({{"Frost Lance", {"Alteration"}}, {"Gloom Ward", {"Abjuration"}}});
    EXPECT_EQ(TW_Library(own).ImportSpells(Checked()).added, 2);
    WorkReport::SetListener({});
    EXPECT_EQ(notices,
              QStringList{QStringLiteral(
                              "The spell library at %1 lacks the lookup indexes "
                              "\"TW_Spells_Name\", \"TW_SpellandSphere_Name\", so this import "
                              "goes on more slowly; its owner (the role \"%2\") makes them again "
                              "with \"tw-library upgrade\".")
                              .arg(anna.shown, server->Value("TW_TEST_PG_USER"))});
    const QString indexes = QStringLiteral(
        "SELECT count(*) FROM pg_class WHERE relname IN ('TW_Spells_Name', "
        "'TW_SpellandSphere_Name')");
    EXPECT_EQ(Column(indexes), QStringList{"0"});

    ASSERT_EQ(AsOwner({"import", spellFile}).exitCode, 0);
    EXPECT_EQ(Column(indexes), QStringList{"2"});
}

// A player who may create schemas in the database plants one named after the
// owner, which the default search_path puts first, with tables named as the
// library's: the owner's reads and imports never see or write them.
TEST_F(GroupRights, TablesPlantedInASchemaBeforeTheLibrarysAreNeverUsed) {
    ASSERT_EQ(AsOwner({"import", spellFile}).exitCode, 0);
    const ProcessRun before = AsOwner({"spells"});
    ASSERT_EQ(before.exitCode, 0) << before.err.toStdString();
    const Role anna = MakeRole(QStringLiteral("anna"));
    const QString owner = DbConnection::Quote(server->Value("TW_TEST_PG_USER"));
    Admin(QStringLiteral("GRANT CREATE ON DATABASE %1 TO %2")
              .arg(DbConnection::Quote(ownerShown.section(u'/', -1)),
                   DbConnection::Quote(anna.name)));
    {
        PgConnection player(anna.uri);
        player.Exec(QStringLiteral("CREATE SCHEMA %1").arg(owner));
        for (const LibrarySchema::TableId id :
             {LibrarySchema::Spells, LibrarySchema::SpellSchools}) {
            const LibrarySchema::Table& table = LibrarySchema::Of(id);
            QStringList columns{QStringLiteral("rowid bigint GENERATED ALWAYS AS IDENTITY")};
            for (const QString& column : table.columns)
                columns.append(DbConnection::Quote(column) + QStringLiteral(" text"));
            player.Exec(QStringLiteral("CREATE TABLE %1.%2 (%3); GRANT ALL ON %1.%2 TO PUBLIC")
                            .arg(owner, DbConnection::Quote(table.name), columns.join(u',')));
        }
        player.Exec(QStringLiteral("INSERT INTO %1.\"Spells\" (\"Name\", \"Lvl\") VALUES "
                                   "('Planted Hex', '9'); INSERT INTO %1.\"SpellandSphere\" "
                                   "(\"Name\", \"Sphere\") VALUES ('Planted Hex', 'Astral')")
                        .arg(owner));
    }
    const ProcessRun after = AsOwner({"spells"});
    EXPECT_EQ(QString::fromUtf8(after.out), QString::fromUtf8(before.out));
    EXPECT_EQ(QString::fromUtf8(after.err), QString::fromUtf8(before.err));

    const QString frost = InFolder(QStringLiteral("Frost.spel"));
    QFile file(frost);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "For Tomewright Use Only\r\n1\r\nFrost Lance||3||Common||||1||2||V,S||Touch||1 "
        "round||One creature||Round(s)||1||None||Ice.||Group||Alteration\r\n");
    file.close();
    const ProcessRun import = AsOwner({"import", frost});
    EXPECT_EQ(import.exitCode, 0) << import.err.toStdString();
    EXPECT_EQ(Spells(), (Rows{{"Mirror Hail", "2"}, {"Frost Lance", "3"}}));
    EXPECT_EQ(Schools(), (Rows{{"Mirror Hail", "Alteration"}, {"Frost Lance", "Alteration"}}));
    EXPECT_EQ(Query(QStringLiteral("SELECT \"Name\", \"Lvl\" FROM %1.\"Spells\" UNION ALL SELECT "
                                   "\"Name\", \"Sphere\" FROM %1.\"SpellandSphere\"")
                        .arg(owner)),
              (Rows{{"Planted Hex", "9"}, {"Planted Hex", "Astral"}}))
        << "the planted tables were written";
}

// The library is the first schema of the search_path that holds all five
// tables, owned by one role: tables spread over schemas, or over owners, are
// refused, naming what is wrong.
TEST_F(GroupRights, ALibraryOverSeveralSchemasOrOwnersIsRefused) {
    const Role anna = MakeRole(QStringLiteral("anna"));
    const QString other = QStringLiteral("Other\"Place");
    Admin(QStringLiteral("CREATE SCHEMA %1").arg(DbConnection::Quote(other)));
    const QString both = Settings().path + QStringLiteral("?options=-csearch_path%3D") +
                         QString::fromLatin1(QUrl::toPercentEncoding(DbConnection::Quote(other) +
                                                                     QStringLiteral(",public")));
    struct Case {
        const char* title;
        QString change;
        QString undo;
        QString err;
    };
    const Case cases[] = {
        {"two schemas",
         QStringLiteral("ALTER TABLE \"Spells\" SET SCHEMA %1").arg(DbConnection::Quote(other)),
         QStringLiteral("ALTER TABLE %1.\"Spells\" SET SCHEMA public")
             .arg(DbConnection::Quote(other)),
         QStringLiteral("tw-library: The spell library at %1 is split over the schemas "
                        "\"public\", \"%2\": a library's five tables are in one schema. It was "
                        "left unchanged.\n")
             .arg(ServerAddress::WithoutPassword(both), other)},
        {"two owners",
         QStringLiteral("ALTER TABLE \"Spellbook\" OWNER TO %1")
             .arg(DbConnection::Quote(anna.name)),
         QStringLiteral("ALTER TABLE \"Spellbook\" OWNER TO %1")
             .arg(DbConnection::Quote(server->Value("TW_TEST_PG_USER"))),
         QStringLiteral("tw-library: The tables of the spell library at %1 (in the schema "
                        "\"public\") belong to the roles \"%2\", \"%3\": a library's five "
                        "tables have one owner. It was left unchanged.\n")
             .arg(ServerAddress::WithoutPassword(both), server->Value("TW_TEST_PG_USER"),
                  anna.name)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Admin(c.change);
        const ProcessRun r = Run(both, {"schools"});
        Admin(c.undo);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(QString::fromUtf8(r.err), c.err);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    EXPECT_EQ(Run(both, {"schools"}).exitCode, 0);
}

// A second library in another schema of the same database is chosen by the
// search_path an address gives in its options, for making it, importing and
// reading alike; the first library is never touched.
TEST_F(GroupRights, AnAddressesSearchPathChoosesItsLibrary) {
    Admin(QStringLiteral("CREATE SCHEMA second"));
    const QString second = Settings().path + QStringLiteral("?options=-csearch_path%3Dsecond");
    ASSERT_EQ(Run(second, {"create"}).exitCode, 0);
    const ProcessRun import = Run(second, {"import", spellFile});
    EXPECT_EQ(import.exitCode, 0) << import.err.toStdString();
    EXPECT_EQ(Query(QStringLiteral("SELECT \"Name\" FROM second.\"Spells\"")),
              (Rows{{"Mirror Hail"}}));
    EXPECT_EQ(Count(QStringLiteral("Spells")), 0);
    EXPECT_TRUE(QString::fromUtf8(Run(second, {"spells"}).out).contains(u"Mirror Hail"));
    EXPECT_FALSE(QString::fromUtf8(AsOwner({"spells"}).out).contains(u"Mirror Hail"));
}

// Older programs take turns by an advisory lock any login can take: one
// that may only read holds it, and an import neither waits for it nor says
// that it waits.
TEST_F(GroupRights, AReaderHoldingTheOldWritersLockDoesNotHoldUpAnImport) {
    const Role anna = MakeRole(QStringLiteral("anna"));
    ASSERT_EQ(AsOwner({"grant", anna.name, "--read"}).exitCode, 0);
    PgConnection reader(anna.uri);
    reader.Exec(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(PgConnection::WriterLockKey));
    const ProcessRun import = AsOwner({"import", spellFile});
    EXPECT_EQ(import.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(import.err), QString()) << "the import waited";
    EXPECT_EQ(Spells(), (Rows{{"Mirror Hail", "2"}}));
}

// The old writers' advisory lock, held by a login that may write (an older
// program's import, as far as anyone can tell), is waited for on a library of
// version 1, and no longer taken on one whose version says that every writer
// takes the table lock.
TEST_F(GroupRights, TheOldWritersLockGoesWithTheTableLockVersion) {
    qputenv("TW_PG_LOCK_WAIT_SECONDS", "1");
    const auto unset = qScopeGuard([] { qunsetenv("TW_PG_LOCK_WAIT_SECONDS"); });
    PgConnection older(Settings().path);
    older.Exec(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(PgConnection::WriterLockKey));
    const struct {
        const char* title;
        int version;
        bool begins;
    } cases[] = {
        {"version 1: waited for", 1, false},
        {"the table lock's version: not taken", LibraryVersion::TableLockOnly, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Exec(QStringLiteral("COMMENT ON TABLE \"Sphere Names\" IS 'TW Viewer spell library, "
                            "version %1'")
                 .arg(c.version));
        PgConnection writer(Settings().path);
        writer.SetLibrarySchema(QStringLiteral("public"));
        bool begun = false;
        try {
            writer.BeginWrite();
            begun = writer.InTransaction();
            writer.Rollback();
        } catch (const DbError& e) {
            EXPECT_EQ(e.Code(), DbError::Busy) << e.Message().toStdString();
        }
        EXPECT_EQ(begun, c.begins);
    }
    LibraryVersion::Store(Db());
}

// The places another login could put tables that a session of the library
// meets are found: a schema it may create in, and the database when it may
// make schemas there; the owner's own rights are none of them.
TEST_F(GroupRights, PlacesAnotherLoginMayCreateInAreFound) {
    const auto found = [this] {
        std::vector<std::pair<QString, QStringList>> places;
        for (const SchemaExposure::Opening& o : SchemaExposure::Find(Db()))
            places.emplace_back(o.schema, o.roles);
        return places;
    };
    EXPECT_EQ(found(), (std::vector<std::pair<QString, QStringList>>{}));
    const Role anna = MakeRole(QStringLiteral("anna"));
    const Role bob = MakeRole(QStringLiteral("bob"));
    Admin(QStringLiteral("GRANT CREATE ON DATABASE %1 TO %2; GRANT CREATE ON SCHEMA public TO %3")
              .arg(DbConnection::Quote(ownerShown.section(u'/', -1)),
                   DbConnection::Quote(anna.name), DbConnection::Quote(bob.name)));
    EXPECT_EQ(found(), (std::vector<std::pair<QString, QStringList>>{
                           {QStringLiteral("public"), {bob.name}}, {QString(), {anna.name}}}));
}

}  // namespace

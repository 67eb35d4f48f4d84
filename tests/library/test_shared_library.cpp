// SPDX-License-Identifier: GPL-3.0-or-later
// A library on the private test server, used as a gaming group uses it:
// several importers at once, and the server failing under them.
#include "LatencyLink.h"
#include "LibraryFixture.h"
#include "ProcessRun.h"
#include "TestServer.h"
#include "library/Database.h"
#include "library/ImportTransaction.h"
#include "library/engine/DbError.h"
#include "library/engine/DbStatement.h"
#include "library/engine/LibraryEngine.h"
#include "library/engine/LibrarySchema.h"
#include "library/engine/LibraryVersion.h"
#include "library/engine/PgConnection.h"
#include "library/engine/ServerAddress.h"
#include "model/TW_Error.h"
#include "model/WorkReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <set>

namespace {

const QString TwLibrary = QStringLiteral(TW_BIN_DIR "/tw-library");

// A spell line of an exchange file: the level and the one school say which
// file the stored spell came from.
QByteArray spellLine(const QString& name, int level, const QString& school) {
    return (QStringList{name, QString::number(level), "Common", "", "1", "2", "V,S", "Touch",
                        "1 round", "One creature", "Round(s)", "1", "None",
                        "A spell of the shared library.", "Group", school}
                .join(QStringLiteral("||")) +
            QStringLiteral("\r\n"))
        .toLatin1();  // the same bytes as Windows-1252 for these letters
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(content), content.size());
}

QByteArray exchange(const QStringList& names, int level, const QString& school,
                    const QString& book = {}) {
    QByteArray text = "For Tomewright Use Only\r\n" + QByteArray::number(names.size()) + "\r\n";
    if (!book.isEmpty()) {
        text += (QStringList{book, QString::number(level), "Elf", "Mage", "1", "1", "", "", "", "",
                             "", "", ""}
                     .join(QStringLiteral("||")) +
                 QStringLiteral("\r\n"))
                    .toLatin1();
    }
    for (const QString& name : names) text += spellLine(name, level, school);
    return text;
}

// An import's stderr: one line of failure, after the notices of its waits
// (a wait that lasts past two seconds is told).
bool EndsInOneFailure(const QString& err) {
    QStringList lines = err.split(u'\n');
    if (lines.size() < 2 || !lines.takeLast().isEmpty()) return false;
    lines.removeLast();
    for (const QString& line : lines) {
        if (!line.startsWith(QLatin1String("tw-library: Waiting for the spell library at ")))
            return false;
    }
    return true;
}

class SharedLibrary : public LibraryFixture {
protected:
    Engine LibraryEngine() const override { return Engine::Server; }

    void SetUp() override {
        LibraryFixture::SetUp();
        if (IsSkipped()) return;
        server = TestServer::Find();
        uri = ServerAddress::WithoutPassword(Settings().path);
    }

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), server->Password());
        env.remove(QStringLiteral("TW_LIBRARY"));
        return env;
    }
    void StartImport(QProcess& process, const QString& library, const QString& file) const {
        process.setProcessEnvironment(Environment());
        process.start(TwLibrary,
                      {QStringLiteral("--library"), library, QStringLiteral("import"), file});
    }

    // The stored state that the concurrency rules speak of.
    struct Stored {
        std::map<QString, QString> levels;       // spell (folded) -> level
        std::map<QString, QStringList> schools;  // spell (folded) -> its school rows
        Rows header;                             // every SpellCasters row: Spellbook, Lvl
        QStringList list;                        // the Spellbook rows in order
        int spellRows = 0;
    };
    Stored ReadStored(const QString& library) {
        LibrarySettings other = Settings();
        other.path = library;
        const std::unique_ptr<DbConnection> db = LibraryEngine::Open(other);
        Stored s;
        for (const QStringList& r : ReadRows(
                 *db, QStringLiteral("SELECT \"Name\", \"Lvl\" FROM \"Spells\" ORDER BY rowid"))) {
            ++s.spellRows;
            s.levels[r[0].toCaseFolded()] = r[1];
        }
        for (const QStringList& r :
             ReadRows(*db, QStringLiteral("SELECT \"Name\", \"Sphere\" FROM "
                                          "\"SpellandSphere\" ORDER BY rowid")))
            s.schools[r[0].toCaseFolded()].append(r[1]);
        s.header = ReadRows(
            *db,
            QStringLiteral("SELECT \"Spellbook\", \"Lvl\" FROM \"SpellCasters\" ORDER BY rowid"));
        for (const QStringList& r : ReadRows(
                 *db, QStringLiteral("SELECT \"SpellName\" FROM \"Spellbook\" ORDER BY rowid")))
            s.list.append(r[0]);
        return s;
    }

    std::optional<TestServer> server;
    QString uri;  // the library's URI without its password
};

// Four overlapping files, two of them the same spellbook with different
// lists, imported at once and one after another: no spell twice whatever its
// letter case, every spell whole (its level and its school from one file),
// the spellbook's header and list from one file and never a mixture.
TEST_F(SharedLibrary, FourImportersAtOnceLeaveWhatOneAfterAnotherWould) {
    const int perFile = 120;
    std::vector<QStringList> names(4);
    for (int k = 0; k < 4; ++k) {
        for (int i = k * perFile / 2; i < k * perFile / 2 + perFile; ++i) {
            const QString name = QStringLiteral("Spell %1 ÉCLAT").arg(i, 4, 10, QChar(u'0'));
            names[k].append(k % 2 ? name : name.toLower());
        }
    }
    QStringList files;
    for (int k = 0; k < 4; ++k) {
        const bool book = k >= 2;
        files.append(InFolder(QStringLiteral("part%1.%2").arg(k).arg(book ? "sbok" : "spel")));
        writeFile(files.last(), exchange(names[k], k + 1, QStringLiteral("School %1").arg(k),
                                         book ? QStringLiteral("Shared Grimoire") : QString()));
    }

    std::vector<std::unique_ptr<QProcess>> importers;
    for (const QString& file : files) {
        importers.push_back(std::make_unique<QProcess>());
        StartImport(*importers.back(), uri, file);
    }
    for (auto& importer : importers) {
        ASSERT_TRUE(importer->waitForFinished(120000));
        EXPECT_EQ(importer->exitCode(), 0) << importer->readAllStandardError().toStdString();
    }

    const QString sequential = server->NewDatabase();
    LibrarySettings target = Settings();
    target.path = sequential;
    LibraryEngine::Create(target, {});
    for (const QString& file : files) {
        QProcess importer;
        StartImport(importer, ServerAddress::WithoutPassword(sequential), file);
        ASSERT_TRUE(importer.waitForFinished(120000));
        ASSERT_EQ(importer.exitCode(), 0) << importer.readAllStandardError().toStdString();
    }

    const Stored together = ReadStored(Settings().path);
    const Stored apart = ReadStored(sequential);
    EXPECT_EQ(together.spellRows, apart.spellRows);
    EXPECT_EQ(together.spellRows, int(together.levels.size())) << "a spell is stored twice";
    EXPECT_EQ(together.levels.size(), apart.levels.size());
    for (const auto& [name, level] : together.levels) {
        const int from = level.toInt() - 1;
        EXPECT_EQ(together.schools.at(name), QStringList{QStringLiteral("School %1").arg(from)})
            << name.toStdString() << " is not whole";
    }
    ASSERT_EQ(together.header.size(), 1u);
    const int book = together.header.front().at(1).toInt() - 1;
    EXPECT_EQ(together.list, names[book]) << "the list is not the one its header came with";
    EXPECT_EQ(apart.list, names[3]);
}

// The server may refuse a transaction to keep writers apart; the import then
// runs again from the start, a bounded number of times.
TEST_F(SharedLibrary, ARefusedTransactionRunsAgainAndGivesUpAfterTheLastAttempt) {
    struct Case {
        const char* title;
        int refusals;
        bool imported;
    };
    for (const Case& c :
         {Case{"refused twice, then kept", 2, true}, Case{"refused every time", 1000, false}}) {
        SCOPED_TRACE(c.title);
        Exec(QStringLiteral("DELETE FROM \"Spells\""));
        Exec(QStringLiteral("DELETE FROM \"SpellandSphere\""));
        int refused = 0;
        Database::SetWriteHook([&](const QString& table, const QStringList&) {
            if (table == u"SpellandSphere" && refused < c.refusals) {
                ++refused;
                throw DbError(DbError::Busy, QStringLiteral("could not serialize access"), true);
            }
        });
        Load({{"Ember Lattice", {"Alteration"}}, {"Gloom Ward", {"Abjuration"}}});
        auto lib = Library();
        if (c.imported) {
            lib->ImportSpells(Checked());
            EXPECT_EQ(Spells(), (Rows{{"Ember Lattice", "1"}, {"Gloom Ward", "1"}}));
            EXPECT_EQ(Schools().size(), 2u);
        } else {
            try {
                lib->ImportSpells(Checked());
                ADD_FAILURE() << "the import did not fail";
            } catch (const TW_Error& e) {
                EXPECT_TRUE(e.Description().contains(
                    QStringLiteral("tried %1 times").arg(ImportTransaction::MaxAttempts)))
                    << e.Description().toStdString();
            }
            EXPECT_EQ(refused, ImportTransaction::MaxAttempts);
            EXPECT_EQ(Count(QStringLiteral("Spells")), 0);
        }
        Database::SetWriteHook(nullptr);
    }
}

// The server cannot hold a NUL in text: the spell that has one is refused by
// its name and the field that holds it, never stored cut short, and the spells
// before it are kept whole.
TEST_F(SharedLibrary, ASpellTheServerCannotHoldIsRefusedNotCut) {
    const QString nul(QChar(0));
    struct Case {
        const char* title;
        LoadedSpell spell;
        QString description;
        const char* says;
    };
    const Case cases[] = {
        {"in the name",
         {"Te" + nul + "xt", {}},
         {},
         "The spell \"Te\u2400xt\" cannot be stored: its name"},
        {"in the description",
         {"Gloom Ward", {"Abjuration"}},
         "Line one" + nul,
         "The spell \"Gloom Ward\" cannot be stored: its Description"},
        {"in a school",
         {"Ember", {"Abjuration", "Alter" + nul}},
         {},
         "The spell \"Ember\" cannot be stored: its school"},
        {"in the level",
         {"Ember", {"Abjuration"}, "1" + nul},
         {},
         "The spell \"Ember\" cannot be stored: its level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Exec(QStringLiteral("DELETE FROM \"Spells\""));
        Exec(QStringLiteral("DELETE FROM \"SpellandSphere\""));
        Load({{"Before", {"Alteration"}}, c.spell, {"After", {}}});
        if (!c.description.isEmpty()) LoadedAt(1).Set_Spell_Description(c.description);
        auto lib = Library();
        try {
            lib->ImportSpells(Checked());
            ADD_FAILURE() << "the import did not fail";
        } catch (const TW_Error& e) {
            EXPECT_EQ(e.Number(), TW_Error::ObjectError);
            EXPECT_EQ(e.Description(),
                      QString::fromUtf8(c.says) +
                          QStringLiteral(" holds the character U+0000 (NUL), which a library on a "
                                         "server cannot store."));
        }
        EXPECT_EQ(Spells(), (Rows{{"Before", "1"}}));
        EXPECT_EQ(Schools(), (Rows{{"Before", "Alteration"}}));
    }
}

// A failure the server finds only when the deferred writes reach it is still
// the failing spell's: the spells before it are kept whole (an added one and
// an overwritten one), nothing of it or after it is written, and the message
// is the server's.
TEST_F(SharedLibrary, AFailureTheServerFindsLateIsPinnedToItsSpell) {
    StoreSpell(QStringLiteral("Gloom Ward"), QStringLiteral("2"), {QStringLiteral("Abjuration")});
    Exec(QStringLiteral(
        "CREATE UNIQUE INDEX \"Other schools\" ON \"SpellandSphere\" (\"Name\", \"Sphere\")"));
    Load({{"Ember", {"Alteration"}, "3"},
          {"GLOOM WARD", {"Abjuration", "Divination"}, "4"},
          {"Broken", {"Abjuration", "Abjuration"}, "5"},
          {"After", {"Alteration"}, "6"}});
    auto lib = Library();
    try {
        lib->ImportSpells(Checked());
        ADD_FAILURE() << "the import did not fail";
    } catch (const TW_Error& e) {
        EXPECT_EQ(e.Source(), QStringLiteral("ImportSpells"));
        EXPECT_TRUE(e.Description().startsWith(QLatin1String("duplicate key value")))
            << e.Description().toStdString();
    }
    EXPECT_EQ(Spells(), (Rows{{"GLOOM WARD", "4"}, {"Ember", "3"}}));
    EXPECT_EQ(Schools(), (Rows{{"Ember", "Alteration"},
                               {"GLOOM WARD", "Abjuration"},
                               {"GLOOM WARD", "Divination"}}));
    EXPECT_EQ(lib->LastImportCounts().added, 1);
    EXPECT_EQ(lib->LastImportCounts().overwritten, 1);
}

// Across a network an import's lookups and writes go to the server together:
// twenty times the spells cost the same round trips, whether they are new or
// overwrite the stored ones.
TEST_F(SharedLibrary, AnImportsRoundTripsDoNotGrowWithItsSpells) {
    // The proxy is found beside the test program, which Qt tells once it runs.
    int argc = 1;
    char name[] = "test_shared_library";
    char* argv[] = {name, nullptr};
    std::optional<QCoreApplication> application;
    if (!QCoreApplication::instance()) application.emplace(argc, argv);
    LatencyLink link(server->Value("TW_TEST_PG_PORT").toInt(), 0);
    Settings().path = link.Uri(Settings().path);
    long long connections = 0;
    long long total = 0;
    const auto tripsOf = [&](int spellCount) {
        std::vector<LoadedSpell> loaded;
        for (int i = 0; i < spellCount; ++i)
            loaded.push_back({QStringLiteral("Spell %1").arg(i), {"Abjuration", "Alteration"}});
        Load(loaded);
        Library()->ImportSpells(Checked());  // its connection closes with it
        const LatencyLink::Stats stats = link.Settled(connections + 1);
        connections = stats.connections;
        const long long trips = stats.roundTrips - total;
        total += trips;
        return trips;
    };
    const long long few = tripsOf(20);
    const long long many = tripsOf(400);   // 20 overwritten, 380 added
    const long long again = tripsOf(400);  // every one overwritten
    EXPECT_LE(many, few + 2);
    EXPECT_LE(again, few + 2);
    EXPECT_GT(few, 0);
    EXPECT_EQ(Count(QStringLiteral("Spells")), 400);
    EXPECT_EQ(Count(QStringLiteral("SpellandSphere")), 800);
}

// A re-import asks the server for a digest of each stored row rather than the
// row, and writes only the rows that differ from what it would write: a change
// anywhere in one spell among many is found, however small.
struct ReimportCase {
    const char* title;
    std::function<void(LoadedSpell&)> change;  // made to the file's spell 7
    QStringList written;                       // "table: name" of each row written
};

const ReimportCase ReimportCases[] = {
    {"the same spells: nothing is written", [](LoadedSpell&) {}, {}},
    {"blanks around the name and the description, which the import trims: nothing is written",
     [](LoadedSpell& s) {
         s.name = u' ' + s.name + u' ';
         s.description += QStringLiteral("  ");
     },
     {}},
    {"another level: the spell row alone",
     [](LoadedSpell& s) { s.level = QStringLiteral("2"); },
     {"Spells: Spell 7"}},
    {"the description's last character: the spell row alone",
     [](LoadedSpell& s) { s.description.back() = u'y'; },
     {"Spells: Spell 7"}},
    {"the schools alone, in another order: the school rows alone",
     [](LoadedSpell& s) {
         s.schools = QStringList({"Alteration", "Abjuration"});
     },
     {"SpellandSphere: Spell 7", "SpellandSphere: Spell 7"}},
    {"the name in other letter case: the spell row and the school rows, which hold the name",
     [](LoadedSpell& s) { s.name = QStringLiteral("SPELL 7"); },
     {"Spells: SPELL 7", "SpellandSphere: SPELL 7", "SpellandSphere: SPELL 7"}},
};

void PrintTo(const ReimportCase& c, std::ostream* os) { *os << c.title; }

class Reimport : public SharedLibrary, public ::testing::WithParamInterface<ReimportCase> {
protected:
    // Each stored row as "rowid:xmin": a row written again gets a new xmin.
    QStringList Versions(const QString& table) {
        return Column(QStringLiteral("SELECT rowid || ':' || xmin::text FROM \"%1\" ORDER BY rowid")
                          .arg(table));
    }
    // "table: name" of the rows whose version is not among before.
    QStringList WrittenSince(const QString& table, const QStringList& before) {
        QStringList written;
        const Rows rows = Query(
            QStringLiteral("SELECT rowid || ':' || xmin::text, \"Name\" FROM \"%1\" ORDER BY rowid")
                .arg(table));
        for (const QStringList& row : rows) {
            if (!before.contains(row[0])) written.append(table + QStringLiteral(": ") + row[1]);
        }
        return written;
    }
};

TEST_P(Reimport, MovesDigestsAndWritesOnlyTheRowsThatDiffer) {
    constexpr int Known = 200;
    constexpr int DescriptionBytes = 4000;
    std::vector<LoadedSpell> spells;
    for (int i = 0; i < Known; ++i) {
        LoadedSpell spell{QStringLiteral("Spell %1").arg(i), {"Abjuration", "Alteration"}};
        spell.description = QString(DescriptionBytes, u'x') + QString::number(i);
        spells.push_back(spell);
    }
    Load(spells);
    Library()->ImportSpells(Checked());
    CloseDb();
    const QStringList spellVersions = Versions(QStringLiteral("Spells"));
    const QStringList schoolVersions = Versions(QStringLiteral("SpellandSphere"));

    int argc = 1;
    char name[] = "test_shared_library";
    char* argv[] = {name, nullptr};
    std::optional<QCoreApplication> application;
    if (!QCoreApplication::instance()) application.emplace(argc, argv);
    LatencyLink link(server->Value("TW_TEST_PG_PORT").toInt(), 0);
    Settings().path = link.Uri(Settings().path);
    GetParam().change(spells[7]);
    Load(spells);
    const ImportCounts counts = Library()->ImportSpells(Checked());
    CloseDb();
    const LatencyLink::Stats stats = link.Settled(1);

    EXPECT_EQ(counts.added, 0);
    EXPECT_EQ(counts.overwritten, Known);
    EXPECT_LT(stats.bytesToClient, Known * DescriptionBytes / 10)
        << stats.bytesToClient << " bytes moved";
    EXPECT_EQ(WrittenSince(QStringLiteral("Spells"), spellVersions) +
                  WrittenSince(QStringLiteral("SpellandSphere"), schoolVersions),
              GetParam().written);
    const LoadedSpell& changed = spells[7];
    EXPECT_EQ(Query(QStringLiteral("SELECT \"Name\", \"Lvl\", \"Description\" FROM \"Spells\" "
                                   "WHERE lower(\"Name\") = 'spell 7'")),
              Rows({{changed.name.trimmed(), changed.level, changed.description.trimmed()}}));
    EXPECT_EQ(Column(QStringLiteral("SELECT \"Sphere\" FROM \"SpellandSphere\" WHERE "
                                    "lower(\"Name\") = 'spell 7' ORDER BY rowid")),
              changed.schools);
}

INSTANTIATE_TEST_SUITE_P(Cases, Reimport, ::testing::ValuesIn(ReimportCases),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

// Without overwrite an import only asks which of its names the server holds:
// the stored spells' rows (here mostly their descriptions) stay there.
TEST_F(SharedLibrary, WithoutOverwriteAnImportMovesNamesNotRows) {
    constexpr int Known = 200;
    constexpr int DescriptionBytes = 2000;
    Exec(QStringLiteral("INSERT INTO \"Spells\" (\"Name\", \"Lvl\", \"Description\") SELECT "
                        "'Spell ' || g, '1', repeat('x', %1) FROM generate_series(0, %2) g")
             .arg(DescriptionBytes)
             .arg(Known - 1));
    Exec(QStringLiteral("INSERT INTO \"SpellandSphere\" (\"Name\", \"Sphere\") SELECT 'Spell ' "
                        "|| g, 'Abjuration' FROM generate_series(0, %1) g")
             .arg(Known - 1));
    int argc = 1;
    char name[] = "test_shared_library";
    char* argv[] = {name, nullptr};
    std::optional<QCoreApplication> application;
    if (!QCoreApplication::instance()) application.emplace(argc, argv);
    LatencyLink link(server->Value("TW_TEST_PG_PORT").toInt(), 0);
    Settings().path = link.Uri(Settings().path);
    std::vector<LoadedSpell> loaded;
    for (int i = 0; i < Known; ++i)
        loaded.push_back({QStringLiteral("SPELL %1").arg(i), {"Alteration"}, "9"});
    loaded.push_back({"Fresh Spell", {"Alteration"}, "3"});
    Load(loaded);
    const ImportCounts counts = Library()->ImportSpells(Checked(), false);
    const LatencyLink::Stats stats = link.Settled(1);
    EXPECT_EQ(counts.added, 1);
    EXPECT_EQ(counts.leftAlone, Known);
    EXPECT_LT(stats.bytesToClient, Known * DescriptionBytes / 10)
        << stats.bytesToClient << " bytes moved";
    EXPECT_EQ(Column(QStringLiteral("SELECT DISTINCT \"Lvl\" FROM \"Spells\" WHERE \"Name\" "
                                    "LIKE 'Spell %'")),
              QStringList({"1"}));
    EXPECT_EQ(Query(QStringLiteral("SELECT \"Name\", \"Sphere\" FROM \"SpellandSphere\" "
                                   "WHERE \"Sphere\" = 'Alteration'")),
              Rows({{"Fresh Spell", "Alteration"}}));
}

// A trigger or rule on the server's tables would run on every write: the
// import refuses to write, naming it, as it does for a library file.
TEST_F(SharedLibrary, StoredCodeOnTheTablesIsNamedAndNothingWritten) {
    Exec(
        QStringLiteral("CREATE FUNCTION tw_touch() RETURNS trigger LANGUAGE plpgsql AS "
                       "'BEGIN RETURN NEW; END'"));
    Exec(
        QStringLiteral("CREATE TRIGGER \"Touch spells\" BEFORE INSERT ON \"Spells\" FOR EACH ROW "
                       "EXECUTE FUNCTION tw_touch()"));
    Exec(
        QStringLiteral("CREATE RULE \"Quiet books\" AS ON DELETE TO \"Spellbook\" DO INSTEAD "
                       "NOTHING"));
    CloseDb();
    Load({{"Ember Lattice", {"Alteration"}}});
    auto lib = Library();
    try {
        lib->ImportSpells(Checked());
        ADD_FAILURE() << "the import wrote under stored code";
    } catch (const TW_Error& e) {
        EXPECT_TRUE(e.Description().contains(QLatin1String("\"Quiet books\" on \"Spellbook\"")))
            << e.Description().toStdString();
        EXPECT_TRUE(e.Description().contains(QLatin1String("\"Touch spells\" on \"Spells\"")));
        EXPECT_TRUE(e.Description().contains(QLatin1String("psql")));
    }
    EXPECT_EQ(Count(QStringLiteral("Spells")), 0);
}

// A trigger on the tables the library's names resolve to is found although
// another schema, empty, comes first in the search_path (set for the
// database, as an admin would).
TEST_F(SharedLibrary, StoredCodeIsFoundOnTheTablesInUseWhateverSchemaComesFirst) {
    Exec(QStringLiteral("CREATE SCHEMA \"Empty First\""));
    Exec(
        QStringLiteral("ALTER DATABASE %1 SET search_path = \"Empty First\", public")
            .arg(DbConnection::Quote(Column(QStringLiteral("SELECT current_database()")).first())));
    Exec(
        QStringLiteral("CREATE FUNCTION public.tw_touch() RETURNS trigger LANGUAGE plpgsql AS "
                       "'BEGIN RETURN NEW; END'"));
    Exec(
        QStringLiteral("CREATE TRIGGER \"Touch spells\" BEFORE INSERT ON public.\"Spells\" FOR "
                       "EACH ROW EXECUTE FUNCTION public.tw_touch()"));
    CloseDb();
    {
        const PgConnection fresh(Settings().path);
        const PgConnection::Result first = fresh.Run("SELECT current_schema()");
        ASSERT_EQ(QString::fromUtf8(PQgetvalue(first.get(), 0, 0)), QStringLiteral("Empty First"))
            << "a new session does not start with the empty schema";
    }
    Load({{"Ember Lattice", {"Alteration"}}});
    try {
        Library()->ImportSpells(Checked());
        ADD_FAILURE() << "the import wrote under stored code";
    } catch (const TW_Error& e) {
        EXPECT_TRUE(e.Description().contains(QLatin1String("\"Touch spells\" on \"Spells\"")))
            << e.Description().toStdString();
    }
    EXPECT_EQ(Count(QStringLiteral("Spells")), 0);
}

// An import that finds the writers' lock taken says at once what it waits
// for and who holds it, as far as the server tells, then goes on when the
// holder finishes (here: as soon as the notice is out). An import of an
// older program can only be met on a library of version 1, which those
// programs still write.
TEST_F(SharedLibrary, AWaitingImportSaysWhatItWaitsForThenGoesOn) {
    struct Case {
        const char* title;
        const char* hold;
        QStringList says;
        const char* never;
        int version = LibraryVersion::Current;
    };
    const Case cases[] = {
        {"another import",
         "LOCK TABLE \"Sphere Names\" IN SHARE ROW EXCLUSIVE MODE",
         {"Waiting for another import into the spell library at " + uri,
          "(login \"tw\" with tw-viewer from 127.0.0.1 holds it)", "up to 60 seconds"},
         "another program"},
        {"an import of the program before",
         "SELECT pg_advisory_xact_lock(7270385140551716181)",
         {"Waiting for another import", "login \"tw\""},
         "another program",
         1},
        {"another program's lock on a table",
         "LOCK TABLE \"Sphere Names\" IN ACCESS EXCLUSIVE MODE",
         {"another program (login \"tw\" with tw-viewer from 127.0.0.1) holds a lock on its "
          "table \"Sphere Names\" (ACCESS EXCLUSIVE, the kind VACUUM FULL"},
         "another import"},
        {"another program's lock on a table the import reads",
         "LOCK TABLE \"SpellandSphere\" IN ACCESS EXCLUSIVE MODE",
         {"Waiting for the spell library at " + uri +
              ": another program (login \"tw\" with tw-viewer from 127.0.0.1) holds a lock on its "
              "table \"SpellandSphere\" (ACCESS EXCLUSIVE, the kind VACUUM FULL",
          "up to 60 seconds"},
         "another import"},
        {"another program's rows the import changes",
         "UPDATE \"Spells\" SET \"Lvl\" = '9' WHERE \"Name\" = 'Waited 1'",
         {"Waiting for the spell library at " + uri +
          ": another program (login \"tw\" with tw-viewer from 127.0.0.1) holds a lock on "
          "rows that this one changes; waiting up to 60 seconds."},
         "another import"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Exec(QStringLiteral("COMMENT ON TABLE \"Sphere Names\" IS 'TW Viewer spell library, "
                            "version %1'")
                 .arg(c.version));
        PgConnection holder(Settings().path);
        holder.Exec(QStringLiteral("BEGIN"));
        holder.Exec(QString::fromLatin1(c.hold));
        QStringList notices;
        WorkReport::SetListener([&](WorkReport::Kind kind, const QString& text) {
            if (kind != WorkReport::Kind::Notice) return;
            notices.append(text);
            holder.Exec(QStringLiteral("COMMIT"));
        });
        // The last case overwrites the first case's spell, with another level:
        // a row that would stay as it is is not written, and waits for nothing.
        const QString name = QStringLiteral("Waited %1").arg(++n == 5 ? 1 : n);
        const QString level = n == 5 ? QStringLiteral("2") : QStringLiteral("1");
        Load({{name, {"Alteration"}, level}});
        try {
            Library()->ImportSpells(Checked());
        } catch (const TW_Error& e) {
            ADD_FAILURE() << e.Description().toStdString();
        }
        WorkReport::SetListener({});
        ASSERT_EQ(notices.size(), 1) << notices.join(u'|').toStdString();
        for (const QString& part : c.says)
            EXPECT_TRUE(notices.first().contains(part)) << notices.first().toStdString();
        EXPECT_FALSE(notices.first().contains(QLatin1String(c.never)))
            << notices.first().toStdString();
        const Rows stored = Spells();
        EXPECT_NE(std::find(stored.begin(), stored.end(), QStringList{name, level}), stored.end())
            << name.toStdString();
    }
}

// A read behind another program's table lock gives up after the read's lock
// wait, naming the table, the lock and who holds it.
TEST_F(SharedLibrary, AReadBehindATableLockGivesUpSayingWhatHeldIt) {
    PgConnection holder(Settings().path);
    holder.Exec(QStringLiteral("BEGIN"));
    holder.Exec(QStringLiteral("LOCK TABLE \"Spells\" IN ACCESS EXCLUSIVE MODE"));
    const ProcessRun run = ProcessRun::Run(
        TwLibrary, {QStringLiteral("--library"), uri, QStringLiteral("spells")}, Environment());
    holder.Exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(run.exitCode, 1);
    const QString err = QString::fromUtf8(run.err);
    EXPECT_EQ(err.count(u'\n'), 1) << run.err.toStdString();
    for (const QString& part :
         {QStringLiteral("The spell library at %1 could not be read: another program (login "
                         "\"tw\" with tw-viewer from 127.0.0.1) holds a lock on its table "
                         "\"Spells\" (ACCESS EXCLUSIVE,")
              .arg(uri),
          QStringLiteral("the read gave up after %1 seconds. Nothing was changed.")
              .arg(PgConnection::ReadLockWaitSeconds)})
        EXPECT_TRUE(err.contains(part)) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
}

// A "+" in an address is shown as "%2B", which must come out as it is in every
// message that names the address, whatever numbers the message goes on to give.
TEST_F(SharedLibrary, MessagesShowAnAddressHoldingAPercentSignAsItIs) {
    const auto withPlus = [](const QString& address) {
        return address + (address.contains(u'?') ? u'&' : u'?') + "application_name=tw%2B1";
    };
    const QString library = withPlus(Settings().path);
    const QString shown = ServerAddress::WithoutPassword(library);
    ASSERT_TRUE(shown.endsWith(u"application_name=tw%2B1")) << shown.toStdString();
    const QString part = withPlus(server->NewDatabase());
    PgConnection(part).Exec(QStringLiteral("CREATE TABLE \"Spells\" (rowid bigint)"));
    const QString file = InFolder(QStringLiteral("Waiting.spel"));
    writeFile(file, exchange({QStringLiteral("Waited")}, 1, QStringLiteral("Alteration")));

    struct Case {
        const char* title;
        const char* hold;  // taken by another program until the run ends or says it waits
        QStringList args;
        QString begins;  // stderr's start
        QString ends;    // and its end
    };
    const Case cases[] = {
        {"a read behind a table lock",
         "LOCK TABLE \"Spells\" IN ACCESS EXCLUSIVE MODE",
         {"--library", library, "spells"},
         "tw-library: The spell library at " + shown +
             " could not be read: another program (login \"tw\" with tw-viewer from "
             "127.0.0.1) holds a lock on its table \"Spells\" (ACCESS EXCLUSIVE,",
         QStringLiteral(", and the read gave up after 5 seconds. Nothing was changed.\n")},
        {"an import waiting for another",
         "LOCK TABLE \"Sphere Names\" IN SHARE ROW EXCLUSIVE MODE",
         {"--library", library, "import", file},
         "tw-library: Waiting for another import into the spell library at " + shown +
             " to finish (login \"tw\" with tw-viewer from 127.0.0.1 holds it); waiting up to "
             "60 seconds.\n",
         QString()},
        {"a database holding part of a library",
         nullptr,
         {"--library", part, "spells"},
         "tw-library: The database at " + ServerAddress::WithoutPassword(part) +
             " holds only part of a spell library (1 of its five tables). It was left "
             "unchanged.\n",
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        PgConnection holder(Settings().path);
        holder.Exec(QStringLiteral("BEGIN"));
        if (c.hold) holder.Exec(QString::fromLatin1(c.hold));
        QProcess run;
        run.setProcessEnvironment(Environment());
        run.setReadChannel(QProcess::StandardError);
        run.start(TwLibrary, c.args);
        QByteArray err;
        // A waiting import goes on once the lock it waits for is let go.
        while (!err.contains('\n') && run.waitForReadyRead(30000))
            err += run.readAllStandardError();
        holder.Exec(QStringLiteral("COMMIT"));
        ASSERT_TRUE(run.waitForFinished(60000));
        err += run.readAllStandardError();
        const QString text = QString::fromUtf8(err);
        EXPECT_TRUE(text.startsWith(c.begins)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(c.ends)) << text.toStdString();
    }
}

// A server process that stops answering (stopped, not gone: the server's own
// timeouts never fire) is given up on at the client's deadline, and the next
// use connects again.
TEST_F(SharedLibrary, AStoppedServerProcessIsGivenUpOnAndTheNextUseConnectsAgain) {
    const QByteArray before = qgetenv("TW_PG_ANSWER_SECONDS");
    qputenv("TW_PG_ANSWER_SECONDS", "1");
    // Its address holds "%2B", a "+" in a parameter, shown as it is.
    const QString library = Settings().path + (Settings().path.contains(u'?') ? u'&' : u'?') +
                            "application_name=tw%2B1";
    PgConnection stuck(library);
    qputenv("TW_PG_ANSWER_SECONDS", before);
    const int pid =
        QByteArray(PQgetvalue(stuck.Run("SELECT pg_backend_pid()").get(), 0, 0)).toInt();
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    struct Resume {
        int pid;
        ~Resume() { kill(pid, SIGCONT); }
    } resume{pid};
    try {
        stuck.Run("SELECT count(*) FROM \"Spells\"");
        ADD_FAILURE() << "a stopped server answered";
    } catch (const DbError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("The spell library at %1 did not answer for %2 seconds, so the "
                                 "program stopped waiting: the server or the network to it may "
                                 "be stuck. Nothing was changed.")
                      .arg(ServerAddress::WithoutPassword(library),
                           QString::number(PgConnection::ReadLockWaitSeconds + 1)));
    }
    const auto again = stuck.Run("SELECT pg_backend_pid()");
    EXPECT_NE(QByteArray(PQgetvalue(again.get(), 0, 0)).toInt(), pid);
}

// Each fault ends in one line on stderr, exit status 1, and never the password.
TEST_F(SharedLibrary, ServerFaultsEndInOneClearMessage) {
    // A port no server listens on: one the system just handed out and took back.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int closedPort = ntohs(address.sin_port);
    close(probe);
    const QString host = server->Value("TW_TEST_PG_HOST");
    const QString port = server->Value("TW_TEST_PG_PORT");
    const QString secret = server->Password();
    struct Case {
        const char* title;
        QString library;
        const char* says;
    };
    const Case cases[] = {
        {"server down",
         QStringLiteral("postgresql://tw:%1@127.0.0.1:%2/x").arg(secret).arg(closedPort),
         "Cannot connect"},
        {"wrong password",
         QStringLiteral("postgresql://tw:not-%1@%2:%3/postgres").arg(secret, host, port),
         "password authentication failed"},
        {"unknown database",
         QStringLiteral("postgresql://tw:%1@%2:%3/no_such_db").arg(secret, host, port),
         "does not exist"},
        {"database without a library",
         QStringLiteral("postgres://tw:%1@%2:%3/postgres?sslmode=disable").arg(secret, host, port),
         "holds no spell library"},
    };
    // Tables made by hand, without the row number the library keeps its order by.
    const QString handMade = server->NewDatabase();
    {
        PgConnection db(handMade);
        db.Exec(LibrarySchema::CreateStatements(db, QStringLiteral("text")));
    }
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({"tables made by hand", handMade, "has no rowid column"});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PGPASSWORD"));
    for (const Case& c : all) {
        SCOPED_TRACE(c.title);
        const ProcessRun run =
            ProcessRun::Run(TwLibrary, {QStringLiteral("--library"), c.library, "schools"}, env);
        EXPECT_EQ(run.exitCode, 1);
        const QString err = QString::fromUtf8(run.err);
        EXPECT_TRUE(err.contains(QLatin1String(c.says))) << run.err.toStdString();
        EXPECT_EQ(err.count(u'\n'), 1) << run.err.toStdString();
        EXPECT_FALSE(err.contains(secret)) << "the password was printed";
        EXPECT_TRUE(run.out.isEmpty());
    }
}

// The password comes the ways of every libpq program, and never from this
// program's own settings.
TEST_F(SharedLibrary, ThePasswordComesTheLibpqWays) {
    const QString host = server->Value("TW_TEST_PG_HOST");
    const QString port = server->Value("TW_TEST_PG_PORT");
    const QString database = uri.section(u'/', -1);
    const QString passfile = InFolder(QStringLiteral("pgpass"));
    writeFile(passfile,
              QStringLiteral("%1:%2:*:tw:%3\n").arg(host, port, server->Password()).toUtf8());
    QFile::setPermissions(passfile, QFile::ReadOwner | QFile::WriteOwner);
    const QString services = InFolder(QStringLiteral("services"));
    writeFile(services, QStringLiteral("[group]\nhost=%1\nport=%2\nuser=tw\ndbname=%3\n"
                                       "password=%4\n")
                            .arg(host, port, database, server->Password())
                            .toUtf8());
    struct Case {
        const char* title;
        QString library;
        std::map<QString, QString> environment;
    };
    const Case cases[] = {
        {"in the URI", Settings().path, {}},
        {"PGPASSWORD", uri, {{"PGPASSWORD", server->Password()}}},
        {"a password file", uri, {{"PGPASSFILE", passfile}}},
        {"a service",
         QStringLiteral("postgresql://"),
         {{"PGSERVICEFILE", services}, {"PGSERVICE", QStringLiteral("group")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"PGPASSWORD", "PGPASSFILE", "PGSERVICE", "PGSERVICEFILE",
                                 "TW_LIBRARY", "TW_LIBRARY_PASSWORD"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), Folder());  // no ~/.pgpass of the machine's
        for (const auto& [name, value] : c.environment) env.insert(name, value);
        const ProcessRun run = ProcessRun::Run(
            TwLibrary, {QStringLiteral("--library"), c.library, QStringLiteral("schools")}, env);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts),
                  (QStringList{"Abjuration", "Alteration"}));
    }
}

// The import's connection is cut, or the whole server stops, while the import
// waits part way (after its spells, at the spellbook's header): one message,
// exit status 1, and nothing of the import in the library.
TEST_F(SharedLibrary, ACutConnectionOrAStoppedServerLeavesNothingHalfWritten) {
    const QString script = QStringLiteral(TW_TEST_DATA "/../support/pg_server.sh");
    QStringList spells;
    for (int i = 0; i < 50; ++i) spells.append(QStringLiteral("Cut %1").arg(i));
    const QString file = InFolder(QStringLiteral("cut.sbok"));
    writeFile(file, exchange(spells, 3, QStringLiteral("Alteration"), QStringLiteral("Cut Book")));

    for (const bool wholeServer : {false, true}) {
        SCOPED_TRACE(wholeServer ? "server stopped" : "connection cut");
        QTemporaryDir own;
        // Stopped whatever way the case ends, so a failing case leaves no server behind.
        struct StopOwnServer {
            QString script;
            QString folder;
            bool started = false;
            ~StopOwnServer() {
                if (started) ProcessRun::Run(QStringLiteral("sh"), {script, "stop", folder});
            }
        } stopOwn{script, own.filePath("server")};
        QString library = Settings().path;
        std::optional<TestServer> target = server;
        if (wholeServer) {
            stopOwn.started = true;
            const ProcessRun start =
                ProcessRun::Run(QStringLiteral("sh"), {script, "start", own.filePath("server")});
            ASSERT_EQ(start.exitCode, 0) << start.err.toStdString();
            const QByteArray shared = qgetenv("TW_TEST_PG_ENV");
            qputenv("TW_TEST_PG_ENV", own.filePath("server/env").toUtf8());
            target = TestServer::Find();
            qputenv("TW_TEST_PG_ENV", shared);
            ASSERT_TRUE(target);
            library = target->NewDatabase();
            LibrarySettings made = Settings();
            made.path = library;
            LibraryEngine::Create(made, {});
        }
        PgConnection blocker(library);
        blocker.Exec(QStringLiteral("BEGIN"));
        blocker.Exec(QStringLiteral("LOCK TABLE \"SpellCasters\" IN EXCLUSIVE MODE"));

        QProcess importer;
        QProcessEnvironment env = Environment();
        env.insert(QStringLiteral("PGPASSWORD"), target->Password());
        importer.setProcessEnvironment(env);
        importer.start(TwLibrary,
                       {QStringLiteral("--library"), ServerAddress::WithoutPassword(library),
                        QStringLiteral("import"), file});
        // Waits until the import stands at the header, its spells written.
        QString pid;
        for (int tries = 0; tries < 600 && pid.isEmpty(); ++tries) {
            QThread::msleep(50);
            // Inside a transaction the server keeps showing its first view of
            // the other sessions unless told to look again.
            blocker.Exec(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
            auto waiting = blocker.Run(
                "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND "
                "wait_event_type = 'Lock' AND backend_type = 'client backend' AND "
                "pid <> pg_backend_pid()");
            if (PQntuples(waiting.get()) == 1)
                pid = QString::fromUtf8(PQgetvalue(waiting.get(), 0, 0));
        }
        ASSERT_FALSE(pid.isEmpty()) << "the import never reached the header: "
                                    << importer.readAllStandardError().toStdString();
        if (wholeServer) {
            const ProcessRun stop =
                ProcessRun::Run(QStringLiteral("sh"), {script, "stop", own.filePath("server")});
            ASSERT_EQ(stop.exitCode, 0) << stop.err.toStdString();
        } else {
            blocker.Exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
            blocker.Exec(QStringLiteral("COMMIT"));
        }
        ASSERT_TRUE(importer.waitForFinished(60000));
        EXPECT_EQ(importer.exitCode(), 1);
        const QString err = QString::fromUtf8(importer.readAllStandardError());
        EXPECT_TRUE(EndsInOneFailure(err)) << err.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String("Nothing of this import was kept")))
            << err.toStdString();
        if (!wholeServer) {
            EXPECT_EQ(Count(QStringLiteral("Spells")), 0);
            EXPECT_EQ(Count(QStringLiteral("SpellandSphere")), 0);
            EXPECT_EQ(Count(QStringLiteral("Spellbook")), 0);
            EXPECT_EQ(Count(QStringLiteral("SpellCasters")), 0);
        }
    }
}

// A lock held past the writers' wait, here on the table of spellbook headers
// that a spellbook's import writes after its spells, ends the import there and
// then: it says that it waits and then what held it, keeps nothing and never
// tries its spells again one by one; once the lock is let go the next import
// goes through.
TEST_F(SharedLibrary, ALockHeldPastTheWaitEndsTheImportAtOnceKeepingNothing) {
    QStringList spells;
    for (int i = 0; i < 30; ++i) spells.append(QStringLiteral("Held %1").arg(i));
    const QString file = InFolder(QStringLiteral("held.sbok"));
    writeFile(file, exchange(spells, 3, QStringLiteral("Alteration"), QStringLiteral("Held Book")));
    PgConnection holder(Settings().path);
    holder.Exec(QStringLiteral("BEGIN"));
    holder.Exec(QStringLiteral("LOCK TABLE \"SpellCasters\" IN EXCLUSIVE MODE"));

    QProcessEnvironment env = Environment();
    env.insert(QStringLiteral("TW_PG_LOCK_WAIT_SECONDS"), QStringLiteral("3"));
    const ProcessRun held = ProcessRun::Run(
        TwLibrary, {QStringLiteral("--library"), uri, QStringLiteral("import"), file}, env);
    const QString lock = QStringLiteral(
        "another program (login \"tw\" with tw-viewer from 127.0.0.1) %1 a lock on its table "
        "\"SpellCasters\" (EXCLUSIVE, the kind VACUUM FULL, ALTER TABLE, TRUNCATE and LOCK TABLE "
        "take)");
    EXPECT_EQ(
        QString::fromUtf8(held.err),
        QStringLiteral("tw-library: Waiting for the spell library at %1: %2; waiting up to 3 "
                       "seconds.\n%3: The spell library at %1 is in use: %4 for 3 seconds. Try "
                       "again when it has finished. Nothing of this import was kept. The "
                       "spellbook \"Held Book\" was left as it was.\n")
            .arg(uri, lock.arg(QStringLiteral("holds")), file, lock.arg("held")));
    EXPECT_EQ(held.exitCode, 1);
    EXPECT_EQ(Count(QStringLiteral("Spells")), 0);
    EXPECT_EQ(Count(QStringLiteral("SpellandSphere")), 0);
    EXPECT_EQ(Count(QStringLiteral("SpellCasters")), 0);

    holder.Exec(QStringLiteral("COMMIT"));
    const ProcessRun again = ProcessRun::Run(
        TwLibrary, {QStringLiteral("--library"), uri, QStringLiteral("import"), file}, env);
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(Count(QStringLiteral("Spells")), 30);
    EXPECT_EQ(Count(QStringLiteral("SpellCasters")), 1);
}

// Every session starts with the settings that let the server free what a
// vanished player holds, and libpq's keepalives, whatever options the URI or
// PGOPTIONS add (and they are kept).
TEST_F(SharedLibrary, EachSessionStartsWithTheLimitsThatFreeALostPlayersLocks) {
    struct Case {
        const char* title;
        QString library;
        const char* pgoptions;
    };
    const Case cases[] = {
        {"the URI's options",
         Settings().path + (Settings().path.contains(u'?') ? u'&' : u'?') +
             "options=-c%20statement_timeout%3D4321",
         nullptr},
        {"PGOPTIONS", Settings().path, "-c statement_timeout=4321"},
    };
    const std::pair<const char*, const char*> serverSettings[] = {
        {"statement_timeout", "4321ms"},
        {"lock_timeout", "5s"},
        {"idle_in_transaction_session_timeout", "20s"},
        {"tcp_user_timeout", "20000"},
        {"tcp_keepalives_idle", "10"},
        {"tcp_keepalives_interval", "5"},
        {"tcp_keepalives_count", "3"},
    };
    const std::pair<const char*, const char*> client[] = {
        {"keepalives", "1"},
        {"keepalives_idle", "10"},
        {"keepalives_interval", "5"},
        {"keepalives_count", "3"},
    };
    const QByteArray before = qgetenv("PGOPTIONS");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        if (c.pgoptions) qputenv("PGOPTIONS", c.pgoptions);
        PgConnection db(c.library);
        qputenv("PGOPTIONS", before);
        for (const auto& [name, value] : serverSettings) {
            const auto shown = db.Run(QByteArray("SHOW ") + name);
            EXPECT_STREQ(PQgetvalue(shown.get(), 0, 0), value) << name;
        }
        PQconninfoOption* used = PQconninfo(db.Handle());
        std::map<std::string, std::string> options;
        for (PQconninfoOption* option = used; option->keyword; ++option)
            if (option->val) options[option->keyword] = option->val;
        PQconninfoFree(used);
        for (const auto& [name, value] : client) EXPECT_EQ(options[name], value) << name;
    }
}

// A link that stops carrying anything in the middle of an import (the proxy
// stopped: the kernel still acknowledges what the server sends) leaves the
// server's session idle inside its transaction; the server ends it by itself,
// which lets the library's locks go, and the next player's import goes
// through. The frozen player gives up on the silent link, saying so, and
// that nothing was kept.
TEST_F(SharedLibrary, AFrozenLinkMidImportFreesTheLibraryForTheNextPlayer) {
    int argc = 1;
    char name[] = "test_shared_library";
    char* argv[] = {name, nullptr};
    std::optional<QCoreApplication> application;
    if (!QCoreApplication::instance()) application.emplace(argc, argv);
    LatencyLink link(server->Value("TW_TEST_PG_PORT").toInt(), 0);
    QStringList spells;
    for (int i = 0; i < 30; ++i) spells.append(QStringLiteral("Frozen %1").arg(i));
    const QString file = InFolder(QStringLiteral("frozen.sbok"));
    writeFile(file,
              exchange(spells, 3, QStringLiteral("Alteration"), QStringLiteral("Frozen Book")));
    const QString next = InFolder(QStringLiteral("next.spel"));
    writeFile(next, exchange({QStringLiteral("Next Player")}, 1, QStringLiteral("Alteration")));

    // The import stops at the spellbook's header, behind another program's
    // lock, its spells sent; the link freezes, and then the lock is let go.
    PgConnection blocker(Settings().path);
    blocker.Exec(QStringLiteral("BEGIN"));
    blocker.Exec(QStringLiteral("LOCK TABLE \"SpellCasters\" IN EXCLUSIVE MODE"));
    // The frozen player gives up 31 seconds after the server last spoke.
    QProcess frozen;
    QProcessEnvironment env = Environment();
    env.insert(QStringLiteral("TW_PG_LOCK_WAIT_SECONDS"), QStringLiteral("30"));
    env.insert(QStringLiteral("TW_PG_ANSWER_SECONDS"), QStringLiteral("1"));
    frozen.setProcessEnvironment(env);
    frozen.start(TwLibrary,
                 {QStringLiteral("--library"), link.Uri(uri), QStringLiteral("import"), file});
    QString pid;
    for (int tries = 0; tries < 600 && pid.isEmpty(); ++tries) {
        QThread::msleep(50);
        blocker.Exec(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
        auto waiting = blocker.Run(
            "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND "
            "wait_event_type = 'Lock' AND backend_type = 'client backend' AND "
            "pid <> pg_backend_pid()");
        if (PQntuples(waiting.get()) == 1) pid = QString::fromUtf8(PQgetvalue(waiting.get(), 0, 0));
    }
    ASSERT_FALSE(pid.isEmpty()) << "the import never reached the header: "
                                << frozen.readAllStandardError().toStdString();
    link.Freeze();
    blocker.Exec(QStringLiteral("COMMIT"));

    PgConnection watcher(Settings().path);
    bool ended = false;
    for (int tries = 0; tries < 900 && !ended; ++tries) {  // far beyond the server's own limits
        QThread::msleep(100);
        auto left =
            watcher.Run(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1")
                            .arg(pid)
                            .toUtf8());
        ended = QByteArray(PQgetvalue(left.get(), 0, 0)) == "0";
    }
    EXPECT_TRUE(ended) << "the frozen player's session still holds the library";
    QProcess second;
    StartImport(second, uri, next);
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(Spells(), (Rows{{"Next Player", "1"}}));

    ASSERT_TRUE(frozen.waitForFinished(120000));
    EXPECT_EQ(frozen.exitCode(), 1);
    const QString err = QString::fromUtf8(frozen.readAllStandardError());
    EXPECT_TRUE(EndsInOneFailure(err)) << err.toStdString();
    EXPECT_TRUE(err.endsWith(
        QStringLiteral("%1: The spell library at %2 did not answer for 31 seconds, so the program "
                       "stopped waiting: the server or the network to it may be stuck. Nothing "
                       "of this import was kept. The spellbook \"Frozen Book\" was left as it "
                       "was.\n")
            .arg(file, ServerAddress::WithoutPassword(link.Uri(uri)))))
        << err.toStdString();
    EXPECT_EQ(Count(QStringLiteral("SpellCasters")), 0);
}

}  // namespace

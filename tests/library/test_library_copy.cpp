// SPDX-License-Identifier: GPL-3.0-or-later
// Copying a whole library between engines: exact into an empty library,
// refused into one that holds spells, merged by the import rules on request.
#include "QStringPrinter.h"
#include "TestServer.h"
#include "library/Database.h"
#include "library/LibraryCopy.h"
#include "library/engine/DbConnection.h"
#include "library/engine/DbError.h"
#include "library/engine/DbStatement.h"
#include "library/engine/LibraryEngine.h"
#include "library/engine/LibraryFile.h"
#include "library/engine/LibrarySchema.h"
#include "model/TW_Error.h"

#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Four schools, each of which would show a change in Dump: one not in English, one with blanks at
// both ends, one in lower case and one with letters beyond ASCII. They make the four "Sphere
// Names" rows of the sixteen that the copy test expects.
const QStringList SourceSchools = {QStringLiteral("Zauberei"), QStringLiteral(" Alteration "),
                                   QStringLiteral("abjuration"), QStringLiteral("Élan ☃")};

// Each test gets its own temporary folder for file libraries and a random password. The Database
// write hook is cleared before and after each test, so a hook set by one test cannot fire in
// another.
class LibraryCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every file library path is made inside this folder, so the test stops here if the folder
        // could not be made.
        ASSERT_TRUE(dir.isValid());
        Database::SetWriteHook(nullptr);
    }
    // Clearing the hook here as well covers a test that fails or throws before it resets the hook
    // itself.
    void TearDown() override { Database::SetWriteHook(nullptr); }

    // A new library on the engine, made as "tw-library create" makes it.
    LibrarySettings NewLibrary(Engine engine,
                               const QStringList& schools = LibraryFile::StandardSchools()) {
        LibrarySettings settings;
        settings.password = password;
        // Each file library gets a new UUID-named .mdb in the test's folder, so several libraries
        // in one test never share a path.
        if (engine == Engine::File) {
            settings.path =
                dir.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".mdb");
        } else {
            // With no test server, the failure is recorded and the settings come back without a
            // path and without a library. The test then goes on and fails where it uses them.
            const std::optional<TestServer> server = TestServer::Find();
            if (!server) {
                ADD_FAILURE() << "no test server: TW_TEST_PG_ENV is not set";
                return settings;
            }
            settings.path = server->NewDatabase();
        }
        // The library starts with the schools given; the default, LibraryFile::StandardSchools,
        // gives the 23 rows counted in the open tests.
        LibraryEngine::Create(settings, schools);
        return settings;
    }

    static void Exec(const LibrarySettings& library, const QString& sql,
                     const QStringList& values = {}) {
        // Each call opens its own connection and drops it on return, so one write is done before
        // the next Open, AddRow or Dump reads the library.
        const std::unique_ptr<DbConnection> db = LibraryEngine::Open(library);
        const std::unique_ptr<DbStatement> statement = db->Prepare(sql);
        // Placeholders are numbered from 1: values[0] binds ?1, values[1] binds ?2.
        for (int i = 0; i < values.size(); ++i) statement->Bind(i + 1, values[i]);
        // A single Step runs the statement; no result rows are read.
        statement->Step();
    }
    static void AddSpell(const LibrarySettings& library, const QStringList& columns) {
        // The fourteen columns are named in this order, so columns must give one value per
        // placeholder, ?1 to ?14, in the same order.
        Exec(library,
             QStringLiteral("INSERT INTO \"Spells\" (\"Name\", \"Lvl\", \"Frequency\", \"Book\", "
                            "\"Page\", \"Components\", \"Range\", \"Duration\", \"Area of "
                            "Effect\", \"Casting Time\", \"Casting Time Type\", \"Saving Throw\", "
                            "\"Description\", \"Author\") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
                            "?9, ?10, ?11, ?12, ?13, ?14)"),
             columns);
    }
    static void AddRow(const LibrarySettings& library, const QString& table,
                       const QStringList& values) {
        // The table's column list comes from LibrarySchema::Tables, the same list Dump walks.
        const auto& tables = LibrarySchema::Tables();
        const auto at =
            std::find_if(tables.begin(), tables.end(),
                         [&](const LibrarySchema::Table& t) { return t.name == table; });
        QStringList columns;
        QStringList places;
        for (int i = 0; i < values.size(); ++i) {
            // Only the first values.size() columns in schema order are named, so a short row such
            // as {"Grimoire"} leaves the table's later columns to their SQL defaults.
            columns.append(DbConnection::Quote(at->columns[i]));
            // For three values this builds "?1", "?2", "?3", matching Exec's binding order.
            places.append(u'?' + QString::number(i + 1));
        }
        // The table name is quoted because names such as "Sphere Names" hold a blank.
        Exec(library,
             QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(DbConnection::Quote(table), columns.join(u','), places.join(u',')),
             values);
    }

    // Every row of the five tables in stored order, NULL told from empty text.
    static QStringList Dump(const LibrarySettings& library) {
        const std::unique_ptr<DbConnection> db = LibraryEngine::Open(library);
        QStringList rows;
        // Tables come in LibrarySchema::Tables order, so a dump lists whole tables in a fixed
        // sequence. The merge test's expected list shows that sequence: Sphere Names, Spells,
        // SpellandSphere, SpellCasters, Spellbook.
        for (const LibrarySchema::Table& table : LibrarySchema::Tables()) {
            const std::unique_ptr<DbStatement> select =
                db->Prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid")
                                .arg(DbConnection::Quote(table.name)));
            while (select->Step()) {
                QStringList row{table.name};
                for (int c = 0; c < select->ColumnCount(); ++c) {
                    // A column named rowid is left out, so row ids never enter the comparison.
                    if (select->ColumnName(c) == u"rowid") continue;
                    // NULL prints as <NULL> and any text prints in brackets. An empty text shows
                    // as [], and blanks at the ends stay visible, so " Zap " shows as [ Zap ].
                    row.append(select->ColumnIsNull(c) ? QStringLiteral("<NULL>")
                                                       : u'[' + select->ColumnText(c) + u']');
                }
                // Each row becomes its table name and values joined by '|', for example
                // "SpellandSphere|[ Zap ]|[Zauberei]".
                rows.append(row.join(u'|'));
            }
        }
        return rows;
    }

    // A library as people leave them: values with blanks at their ends, letters
    // beyond ASCII, empty texts and NULLs, a list naming a spell it lacks and one
    // spell twice, nothing in alphabetical order.
    LibrarySettings SourceLibrary() {
        // The source is a file library that holds only the four SourceSchools, not the standard
        // set.
        const LibrarySettings source = NewLibrary(Engine::File, SourceSchools);
        // The blanks around " Zap ", the CRLF and the trailing blanks in the description, and
        // "Venn " all show in Dump if an exact copy trims or rewrites them.
        AddSpell(source, {QStringLiteral(" Zap "), "1", "Common", "", "12", "V,S", "10 yards",
                          "1 round", "One", "1", "Segment(s)", "None",
                          QStringLiteral("Line one\r\nLine two  "), QStringLiteral("Venn ")});
        // Ænigma leaves thirteen columns as null QStrings; whatever the binding stored for them,
        // the copy must reproduce it.
        AddSpell(source, {QStringLiteral("Ænigma ☃"), "9", QString(), QString(), QString(),
                          QString(), QString(), QString(), QString(), QString(), QString(),
                          QString(), QString(), QString()});
        // "apple" is lower case and added last, so the spells are not in alphabetical order, and a
        // copy that keeps rowid order must keep this order.
        AddSpell(source,
                 {QStringLiteral("apple"), "2", "", "", "", "", "", "", "", "", "", "", "", ""});
        AddRow(source, "SpellandSphere", {QStringLiteral(" Zap "), QStringLiteral("Zauberei")});
        // " Zap " gets two schools, one of them spelt with its blanks, as the school list holds
        // it.
        AddRow(source, "SpellandSphere", {QStringLiteral(" Zap "), QStringLiteral(" Alteration ")});
        AddRow(source, "SpellandSphere", {QStringLiteral("Ænigma ☃"), QStringLiteral("Élan ☃")});
        // A caster row with all thirteen columns filled.
        AddRow(source, "SpellCasters",
               {QStringLiteral("Grimoire of Maëlle"), "7", "Half-elf", "Illusionist", "1", "2", "3",
                "4", "5", "6", "7", "8", "9"});
        // A caster with a null second column and the rest left to the table's defaults.
        AddRow(source, "SpellCasters", {QStringLiteral("Empty book"), QString()});
        // The four book entries include "Missing spell", which names no spell, and "Zap" twice.
        // Plain "Zap" also differs from the stored spell " Zap ".
        for (const char* spell : {"Zap", "Ænigma ☃", "Missing spell", "Zap"})
            AddRow(source, "Spellbook", {QStringLiteral("Grimoire of Maëlle"), spell});
        return source;
    }

    // QTemporaryDir removes the folder and the files in it when the fixture is destroyed.
    QTemporaryDir dir;
    QString password = QUuid::createUuid().toString(QUuid::WithoutBraces);
};

// Each route copies hop by hop and checks every intermediate library, not only the last.
TEST_F(LibraryCopyTest, CopyGivesAnEmptyLibraryExactlyTheRowsOfTheSourceOnEveryEngine) {
    const struct {
        const char* route;
        std::vector<Engine> hops;
    } cases[] = {
        {.route = "file to file", .hops = {Engine::File}},
        {.route = "file to server to server to file",
         .hops = {Engine::Server, Engine::Server, Engine::File}},
    };
    const LibrarySettings source = SourceLibrary();
    const QStringList expected = Dump(source);
    // 16 rows: 4 schools, 3 spells, 3 school links, 2 casters and 4 spellbook entries.
    ASSERT_EQ(expected.size(), 4 + 3 + 3 + 2 + 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        // from moves to each new target, so every hop copies the previous copy, and a change made
        // at any hop shows at that hop.
        LibrarySettings from = source;
        for (const Engine hop : c.hops) {
            // The standard schools the new library starts with give way.
            const LibrarySettings to = NewLibrary(hop);
            // Copy reports 3 spells, 2 spellbooks (the caster rows) and 4 schools. It lists
            // nothing as unlisted, even though "Missing spell" is in a book.
            const LibraryCopy::Counts counts = LibraryCopy(from, to).Copy();
            EXPECT_EQ(counts.spells, 3);
            EXPECT_EQ(counts.spellbooks, 2);
            EXPECT_EQ(counts.schools, 4);
            EXPECT_TRUE(counts.unlisted.isEmpty());
            // The target's standard schools are gone: its dump equals the source's, school rows
            // included.
            EXPECT_EQ(Dump(to), expected);
            from = to;
        }
    }
}

// Each case puts one row into one of the four tables besides "Sphere Names". A target holding only
// schools is not refused, since every new library already has them.
TEST_F(LibraryCopyTest, CopyRefusesALibraryThatHoldsSpellsOrSpellbooksAndChangesNothing) {
    const struct {
        Engine engine;
        const char* table;
        QStringList row;
    } cases[] = {
        {.engine = Engine::File, .table = "Spells", .row = {"Fireball", "3"}},
        {.engine = Engine::File, .table = "SpellandSphere", .row = {"Fireball", "Fire"}},
        {.engine = Engine::File, .table = "SpellCasters", .row = {"Grimoire"}},
        {.engine = Engine::File, .table = "Spellbook", .row = {"Grimoire", "Fireball"}},
        {.engine = Engine::Server, .table = "Spells", .row = {"fireball", "3"}},
    };
    const LibrarySettings source = SourceLibrary();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // Each case gets a fresh target, so only that case's row is in it.
        const LibrarySettings target = NewLibrary(c.engine);
        // Short rows leave the other columns to their defaults, as AddRow allows.
        AddRow(target, c.table, c.row);
        const QStringList before = Dump(target);
        try {
            LibraryCopy(source, target).Copy();
            // Reaching here means Copy returned instead of throwing.
            ADD_FAILURE() << "copied into a library that holds rows";
        } catch (const TW_Error& e) {
            // The refusal uses number PathFileAccess and source "LibraryCopy", and its description
            // points the user to --merge.
            EXPECT_EQ(e.Number(), TW_Error::PathFileAccess);
            EXPECT_EQ(e.Source(), QStringLiteral("LibraryCopy"));
            EXPECT_TRUE(e.Description().contains("already holds spells or spellbooks"))
                << e.Description().toStdString();
            EXPECT_TRUE(e.Description().contains("--merge")) << e.Description().toStdString();
            EXPECT_FALSE(e.Description().contains(password));
            if (c.engine == Engine::Server) {
                EXPECT_FALSE(e.Description().contains(TestServer::Find()->Password()));
                EXPECT_TRUE(e.Description().contains("postgresql://"))
                    << e.Description().toStdString();
            }
        }
        // The target is compared whether or not Copy threw, so a refusal must also come before any
        // write.
        EXPECT_EQ(Dump(target), before);
    }
}

TEST_F(LibraryCopyTest, AFailurePartWayLeavesTheTargetAsItWas) {
    const LibrarySettings source = SourceLibrary();
    for (const Engine engine : {Engine::File, Engine::Server}) {
        const LibrarySettings target = NewLibrary(engine);
        const QStringList before = Dump(target);
        // The last table is written last: every other row is in by then.
        Database::SetWriteHook([](const QString& table, const QStringList&) {
            if (table == u"Spellbook") throw DbError(DbError::Full, "database or disk is full");
        });
        try {
            // The copy must fail and undo the writes already made to the other tables.
            LibraryCopy(source, target).Copy();
            ADD_FAILURE() << "the failing write went unnoticed";
        } catch (const TW_Error& e) {
            // The engine's code is kept.
            EXPECT_EQ(e.Number(), DbError::Full);
            EXPECT_EQ(e.Source(), QStringLiteral("LibraryCopy"));
            EXPECT_TRUE(e.Description().contains("database or disk is full"))
                << e.Description().toStdString();
            // The description carries the engine's message and ends by saying the target was left
            // as it was.
            EXPECT_TRUE(e.Description().endsWith("It was left as it was."))
                << e.Description().toStdString();
        }
        // The hook is cleared before the next round, so the next engine's target is made with no
        // hook set.
        Database::SetWriteHook(nullptr);
        // The target matches its state before the copy, standard schools included, although the
        // copy had got as far as Spellbook.
        EXPECT_EQ(Dump(target), before);
    }
}

TEST_F(LibraryCopyTest, AMissingTargetIsNamedAndNotMade) {
    // Settings made by hand: no library is created at this path.
    LibrarySettings target;
    target.password = password;
    target.path = dir.filePath("Nowhere.mdb");
    for (const bool merge : {false, true}) {
        // SourceLibrary is called in each round, so each round has a new source file.
        LibraryCopy copy(SourceLibrary(), target);
        try {
            // Copy and Merge must both refuse a target that does not exist.
            merge ? copy.Merge() : copy.Copy();
            ADD_FAILURE() << "copied into a library that does not exist";
        } catch (const TW_Error& e) {
            // The error is FileNotFound, and its description tells how to make the library with
            // "tw-library create".
            EXPECT_EQ(e.Number(), TW_Error::FileNotFound);
            EXPECT_EQ(e.Source(), QStringLiteral("LibraryCopy"));
            EXPECT_TRUE(e.Description().contains("does not exist"))
                << e.Description().toStdString();
            EXPECT_TRUE(e.Description().contains("tw-library create"))
                << e.Description().toStdString();
        }
        // Neither call created the file while failing.
        EXPECT_FALSE(QFileInfo::exists(target.path));
    }
}

// The target holds a spell, a school and a spellbook that the source holds
// under other letter cases: each is the same one, overwritten, never doubled.
TEST_F(LibraryCopyTest, MergeImportsByTheImportRules) {
    // "NECROMANCY" repeats "Necromancy" in another case, and "fire " carries a trailing blank.
    // After the merge, only Necromancy is new, while "Abjuration" and "fire " match the target's
    // "abjuration" and "Fire", which keep the target's spelling.
    const LibrarySettings source =
        NewLibrary(Engine::File, {"Abjuration", "Necromancy", "fire ", "NECROMANCY"});
    // The description " Hot " is stored trimmed, as [Hot] in the merged rows.
    AddSpell(source, {"Fireball", "3", "", "", "", "", "", "", "", "", "", "", " Hot ", ""});
    AddSpell(source, {"Zap", "1", "", "", "", "", "", "", "", "", "", "", "", ""});
    // " Fire" links Fireball to the target's "Fire" school and is stored as [Fire].
    AddRow(source, "SpellandSphere", {"Fireball", " Fire"});
    AddRow(source, "SpellCasters",
           {"Grimoire", "9", "Elf", "Mage", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
    // "fireball" in lower case names the Fireball spell and is kept as written. "Missing" names no
    // spell, is reported in counts.unlisted and is not stored.
    for (const char* spell : {"Zap", "fireball", "Missing"})
        AddRow(source, "Spellbook", {"Grimoire", spell});
    // This dump checks, at the end, that the merge wrote nothing to its source.
    const QStringList sourceBefore = Dump(source);

    for (const Engine engine : {Engine::File, Engine::Server}) {
        SCOPED_TRACE(engine == Engine::File ? "file" : "server");
        // The target's schools differ from the source's only in case and blanks.
        const LibrarySettings target = NewLibrary(engine, {"abjuration", "Fire"});
        // FIREBALL (level 2, "Old") is the same spell as the source's Fireball. It is overwritten
        // with level 3, [Hot] and the source's spelling of the name.
        AddSpell(target, {"FIREBALL", "2", "", "", "", "", "", "", "", "", "", "", "Old", ""});
        // The target's old link FIREBALL to Abjuration is replaced: the merged rows hold only
        // Fireball to Fire.
        AddRow(target, "SpellandSphere", {"FIREBALL", "Abjuration"});
        // GRIMOIRE's caster row and its entry FIREBALL give way to the source's Grimoire row and
        // its two entries.
        AddRow(target, "SpellCasters", {"GRIMOIRE", "1", "Dwarf"});
        AddRow(target, "Spellbook", {"GRIMOIRE", "FIREBALL"});

        const QStringList merged = {
            "Sphere Names|[abjuration]",
            "Sphere Names|[Fire]",
            "Sphere Names|[Necromancy]",
            "Spells|[Fireball]|[3]|[]|[]|[]|[]|[]|[]|[]|[]|[]|[]|[Hot]|[]",
            "Spells|[Zap]|[1]|[]|[]|[]|[]|[]|[]|[]|[]|[]|[]|[]|[]",
            "SpellandSphere|[Fireball]|[Fire]",
            "SpellCasters|[Grimoire]|[9]|[Elf]|[Mage]|[1]|[2]|[3]|[4]|[5]|[6]|[7]|[8]|[9]",
            "Spellbook|[Grimoire]|[Zap]",
            "Spellbook|[Grimoire]|[fireball]",
        };
        // A second merge of the same source must leave the same rows, so merging twice changes
        // nothing more.
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            const LibraryCopy::Counts counts = LibraryCopy(source, target).Merge();
            EXPECT_EQ(counts.spells, 2);
            // As an import counts them: Zap is new once, then held like Fireball.
            EXPECT_EQ(counts.added, round == 1 ? 1 : 0);
            // Fireball is overwritten in both rounds; in round 2, Zap is overwritten as well.
            EXPECT_EQ(counts.overwritten, round == 1 ? 1 : 2);
            EXPECT_EQ(counts.spellbooks, 1);
            // Only Necromancy is a new school, and only in the first round.
            EXPECT_EQ(counts.schools, round == 1 ? 1 : 0);
            // Each unlisted entry is reported as the book and the missing spell, both quoted.
            EXPECT_EQ(counts.unlisted, QStringList{"\"Grimoire\": \"Missing\""});
            EXPECT_EQ(Dump(target), merged);
        }
    }
    // A merge only reads its source, whatever it imports under other names.
    EXPECT_EQ(Dump(source), sourceBefore);
}

}  // namespace

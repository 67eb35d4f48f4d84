// SPDX-License-Identifier: GPL-3.0-or-later
// tw-library verify on both engines: a sound library, the states a library
// allows (noted, still sound), and damage of each kind it finds (a file's page
// overwritten, a table missing or unreadable, tables in two schemas). An
// import into a file damaged where the import never reads stops and keeps
// nothing.
#include "LibraryFixture.h"
#include "ProcessRun.h"
#include "library/engine/ServerAddress.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString TwLibrary = QStringLiteral(TW_BIN_DIR "/tw-library");

// Reads a whole file as bytes. A file that cannot be opened reads as an empty array, the same as
// an empty file.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each kind of state Make leaves the library in. Kinds that only one engine can hold (page bytes
// on the file engine; schemas, roles and dropped columns on the server) appear in the case list
// with that engine alone.
enum class Change {
    None,
    AllowedStates,       // a spell without schools, a list row naming no stored spell
    PageOverwritten,     // bytes of the spellbook list's page written over
    TableMissing,        // the spellbook list dropped
    ColumnMissing,       // a column the program reads dropped from Spells
    TablesInTwoSchemas,  // the spellbook list moved to a schema of its own
    SchemaOpenToOthers,  // another login may create objects in the library's schema
    LookupIndexMissing,  // the schools' lookup index dropped
    NamesShared,         // names stored twice, by hand, before names were held unique
    NamesNotUnique,      // the names' index as libraries made before it was unique have it
};

// One verify run to check. status is the exit code the tool must give: 0 for a sound library even
// when it prints notes, and 1 once anything is damaged.
struct VerifyCase {
    // gtest prints this as the case's name. Each title appears on more than one engine, so the
    // engine is added to tell the runs apart.
    friend void PrintTo(const VerifyCase& c, std::ostream* os) {
        *os << c.title << " (" << EngineName(c.engine) << ")";
    }
    const char* title;
    Engine engine;
    Change change;
    int status;
    // The whole output, "%L" standing for the library as messages name it;
    // for damage whose words are the engine's, the lines those start with.
    const char* out;
    // When true, the first output line must start with the first expected line, and every line
    // between first and last must start with "damaged: ". The last line must equal the expected
    // verdict.
    bool outIsPrefix = false;
};

class Verify : public LibraryFixture, public ::testing::WithParamInterface<VerifyCase> {
protected:
    // The fixture builds and opens the library on the engine the case names.
    Engine LibraryEngine() const override { return GetParam().engine; }

    // The library as verify's messages name it: the path for a file, and the server address with
    // its password taken out.
    QString Named() {
        return LibraryEngine() == Engine::File ? Settings().path
                                               : ServerAddress::WithoutPassword(Settings().path);
    }

    // First builds a library with a row in every table: a spell with a school, the caster "Ashen
    // Book", and a spellbook row listing that spell. It then applies the change and closes the
    // connection, so the tool opens the library by itself.
    void Make(Change change) {
        StoreSpell(QStringLiteral("Gloom Ward"), QStringLiteral("2"),
                   {QStringLiteral("Abjuration")});
        Exec(QStringLiteral("INSERT INTO \"SpellCasters\" (\"Spellbook\") VALUES ('Ashen Book')"));
        Exec(QStringLiteral(
            "INSERT INTO \"Spellbook\" (\"Caster\", \"SpellName\") VALUES ('Ashen Book', "
            "'Gloom Ward')"));
        switch (change) {
            case Change::None:
                break;
            case Change::AllowedStates:
                // StoreSpell without a school list leaves "Bare Spell" schoolless. The spellbook
                // row names a spell that is never stored. Each state gives one note, and the
                // library stays sound.
                StoreSpell(QStringLiteral("Bare Spell"), QStringLiteral("1"));
                Exec(QStringLiteral(
                    "INSERT INTO \"Spellbook\" (\"Caster\", \"SpellName\") VALUES ('Ashen "
                    "Book', 'Forgotten Spell')"));
                break;
            case Change::PageOverwritten: {
                // Page size and root page are read while the library is still open. Pages are
                // numbered from 1, so with 4096-byte pages and root 5 the write starts at
                // 4*4096+100 = 16484 and ends at 16683, inside page 5.
                const int page = Query(QStringLiteral("PRAGMA page_size"))[0][0].toInt();
                const int root =
                    Query(QStringLiteral("SELECT rootpage FROM sqlite_master "
                                         "WHERE name = 'Spellbook'"))[0][0]
                        .toInt();
                // The connection is closed before the file is written directly, so only the tool's
                // fresh open sees the overwritten bytes.
                CloseDb();
                QFile file(Settings().path);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                ASSERT_TRUE(file.seek(qint64(root - 1) * page + 100));
                file.write(QByteArray(200, '\xAA'));
                break;
            }
            case Change::TableMissing:
                Exec(QStringLiteral("DROP TABLE \"Spellbook\""));
                break;
            case Change::ColumnMissing:
                // The table stays but loses a column the program reads, so verify calls it
                // unreadable. The rest of that line is the engine's own error, which is why the
                // case checks only the line's start.
                Exec(QStringLiteral("ALTER TABLE \"Spells\" DROP COLUMN \"Lvl\""));
                break;
            case Change::TablesInTwoSchemas:
                // The Spellbook table moves to its own schema. The database-wide search_path still
                // lets unqualified names find it, so only verify's schema check can catch the
                // split; the expected line names each table's schema.
                Exec(QStringLiteral("CREATE SCHEMA other"));
                Exec(QStringLiteral("ALTER TABLE \"Spellbook\" SET SCHEMA other"));
                Exec(QStringLiteral(
                    "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET search_path TO public, "
                    "other', current_database()); END $$"));
                break;
            case Change::SchemaOpenToOthers:
                // Roles are the whole server's: made once, whichever test comes first.
                Exec(QStringLiteral(
                    "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = "
                    "'tw_verify_player') THEN CREATE ROLE tw_verify_player; END IF; END $$"));
                // Another role gets the right to create objects in the schema that holds the
                // tables. Verify notes this but still exits 0.
                Exec(QStringLiteral("GRANT CREATE ON SCHEMA public TO tw_verify_player"));
                break;
            case Change::LookupIndexMissing:
                // With this index gone, verify only notes that lookups are slower and points to
                // upgrade.
                Exec(QStringLiteral("DROP INDEX \"TW_SpellandSphere_Name\""));
                break;
            case Change::NamesShared:
                // The unique index is replaced first, or the second spelling would be refused.
                // "GLOOM WARD" clashes with the base "Gloom Ward" within A to Z. "Éclair" and
                // "éclair" differ outside A to Z, and verify must still pair them.
                MakeNameIndexPlain();
                StoreSpell(QStringLiteral("GLOOM WARD"), QStringLiteral("3"),
                           {QStringLiteral("Abjuration")});
                StoreSpell(QStringLiteral("Éclair"), QStringLiteral("1"),
                           {QStringLiteral("Abjuration")});
                StoreSpell(QStringLiteral("éclair"), QStringLiteral("1"),
                           {QStringLiteral("Abjuration")});
                break;
            case Change::NamesNotUnique:
                MakeNameIndexPlain();
                break;
        }
        // Every change ends with the library closed, so the tool is the only one holding it.
        CloseDb();
    }

    // Recreates TW_Spells_Name under the same name but not unique, keyed as each engine folds
    // case: NOCASE on the file engine, and lower() over the C collation on the server.
    void MakeNameIndexPlain() {
        Exec(QStringLiteral("DROP INDEX \"TW_Spells_Name\""));
        Exec(LibraryEngine() == Engine::File
                 ? QStringLiteral(
                       "CREATE INDEX \"TW_Spells_Name\" ON \"Spells\" (\"Name\" COLLATE NOCASE)")
                 : QStringLiteral("CREATE INDEX \"TW_Spells_Name\" ON \"Spells\" (lower(\"Name\" "
                                  "COLLATE \"C\"))"));
    }
};

// The command names no library; the tool finds the one the fixture made.
TEST_P(Verify, SaysWhatItFindsAndWhetherTheLibraryIsSound) {
    const VerifyCase& c = GetParam();
    Make(c.change);
    const ProcessRun r = ProcessRun::Run(TwLibrary, {QStringLiteral("verify")});
    EXPECT_EQ(r.exitCode, c.status) << r.err.toStdString();
    // Damage is reported on standard output like notes, so standard error stays empty in every
    // case.
    EXPECT_EQ(r.err, QByteArray());
    const QString out = QString::fromUtf8(r.out);
    const QString expected = QString::fromUtf8(c.out).replace(QStringLiteral("%L"), Named());
    if (!c.outIsPrefix) {
        EXPECT_EQ(out, expected);
        return;
    }
    // Splitting with SkipEmptyParts drops the empty piece after the final newline. For the page
    // case, the expected text gives two starts: "damaged: the engine's check: Page " and the
    // verdict with %L filled in.
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    const QStringList starts = expected.split(u'\n', Qt::SkipEmptyParts);
    // At least one damage line and the verdict line are needed.
    ASSERT_GE(lines.size(), 2) << out.toStdString();
    EXPECT_TRUE(lines.first().startsWith(starts.first())) << out.toStdString();
    // The engine may report more than one problem; every such line must still carry the "damaged:
    // " start.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(u"damaged: ")) << lines[i].toStdString();
    // The verdict is compared whole, not just its start.
    EXPECT_EQ(lines.last(), starts.last());
}

// Every case that exits 1 is one of damage. Notes alone never change the status.
INSTANTIATE_TEST_SUITE_P(
    Libraries, Verify,
    ::testing::Values(
        VerifyCase{"a sound library", Engine::File, Change::None, 0,
                   "The spell library %L is sound\n"},
        VerifyCase{"a sound library", Engine::Server, Change::None, 0,
                   "The spell library %L is sound\n"},
        VerifyCase{"states the library allows are noted", Engine::File, Change::AllowedStates, 0,
                   "note: the spell \"Bare Spell\" has no school\n"
                   "note: the spellbook \"Ashen Book\" lists \"Forgotten Spell\", which the "
                   "library does not hold\n"
                   "The spell library %L is sound\n"},
        VerifyCase{"states the library allows are noted", Engine::Server, Change::AllowedStates, 0,
                   "note: the spell \"Bare Spell\" has no school\n"
                   "note: the spellbook \"Ashen Book\" lists \"Forgotten Spell\", which the "
                   "library does not hold\n"
                   "The spell library %L is sound\n"},
        VerifyCase{"a page overwritten", Engine::File, Change::PageOverwritten, 1,
                   "damaged: the engine's check: Page \n"
                   "The spell library %L is damaged",
                   true},
        VerifyCase{"a table missing", Engine::File, Change::TableMissing, 1,
                   "damaged: the table \"Spellbook\" is missing\n"
                   "The spell library %L is damaged\n"},
        VerifyCase{"a table missing", Engine::Server, Change::TableMissing, 1,
                   "damaged: the table \"Spellbook\" is missing\n"
                   "The spell library %L is damaged\n"},
        VerifyCase{"a table the program cannot read", Engine::Server, Change::ColumnMissing, 1,
                   "damaged: the table \"Spells\" cannot be read: \n"
                   "The spell library %L is damaged",
                   true},
        VerifyCase{"tables in two schemas", Engine::Server, Change::TablesInTwoSchemas, 1,
                   "damaged: the tables lie in more than one schema: \"Sphere Names\" in "
                   "\"public\", \"Spells\" in \"public\", \"SpellandSphere\" in \"public\", "
                   "\"SpellCasters\" in \"public\", \"Spellbook\" in \"other\"\n"
                   "The spell library %L is damaged\n"},
        VerifyCase{"a schema others may create objects in", Engine::Server,
                   Change::SchemaOpenToOthers, 0,
                   "note: the role \"tw_verify_player\" may create objects in the schema "
                   "\"public\", which holds the library's tables\n"
                   "The spell library %L is sound\n"},
        VerifyCase{"a lookup index missing", Engine::File, Change::LookupIndexMissing, 0,
                   "note: the lookup index \"TW_SpellandSphere_Name\" is missing, so imports "
                   "and lookups by name are slower; \"tw-library upgrade\" makes it again\n"
                   "The spell library %L is sound\n"},
        VerifyCase{"names stored twice", Engine::File, Change::NamesShared, 0,
                   "note: the spells \"Gloom Ward\" and \"GLOOM WARD\" share one name, letter "
                   "case ignored: an import overwrites only the first; keep one of them\n"
                   "note: the spells \"Éclair\" and \"éclair\" share one name, letter case "
                   "ignored: an import overwrites only the first; keep one of them\n"
                   "The spell library %L is sound\n"},
        VerifyCase{"names not held unique", Engine::File, Change::NamesNotUnique, 0,
                   "note: the spells' names are not held unique; \"tw-library upgrade\" makes "
                   "them so\n"
                   "The spell library %L is sound\n"},
        VerifyCase{"a lookup index missing", Engine::Server, Change::LookupIndexMissing, 0,
                   "note: the lookup index \"TW_SpellandSphere_Name\" is missing, so imports "
                   "and lookups by name are slower; \"tw-library upgrade\" makes it again\n"
                   "The spell library %L is sound\n"},
        VerifyCase{"names stored twice", Engine::Server, Change::NamesShared, 0,
                   "note: the spells \"Gloom Ward\" and \"GLOOM WARD\" share one name, letter "
                   "case ignored: an import overwrites only the first; keep one of them\n"
                   "note: the spells \"Éclair\" and \"éclair\" share one name, letter case "
                   "ignored: an import overwrites only the first; keep one of them\n"
                   "The spell library %L is sound\n"},
        VerifyCase{"names not held unique", Engine::Server, Change::NamesNotUnique, 0,
                   "note: the spells' names are not held unique; \"tw-library upgrade\" makes "
                   "them so\n"
                   "The spell library %L is sound\n"}));

// The page overwritten is one a spell file's import never reads: the import
// reads the first row of every table before it writes, stops at the damage,
// keeps nothing and imports no file after it. A copy from the library stops
// at the damage too. "%S" stands for a spell file, "%L" for the library and
// "%T" for a library beside it.
struct DamagedRun {
    // gtest prints the title as the case's name.
    friend void PrintTo(const DamagedRun& c, std::ostream* os) { *os << c.title; }
    const char* title;
    // Arguments with placeholders, filled in by the test before the tool runs.
    QStringList args;
    // The exact expected standard error, with placeholders.
    const char* err;
};

// The advice an import appends after its spell file's path. Adjacent string literals join, so the
// case can write "%S: " in front of it.
#define TW_DAMAGE_ADVICE                                                                       \
    "The spell library is damaged (database disk image is malformed). Nothing of this import " \
    "was kept. Run \"tw-library verify\" on the library to see what is damaged, and restore "  \
    "it from a copy (a server's library from its pg_dump).\n"

// The damage is written into the file's bytes, so only the file engine is used.
class DamagedLibraryRun : public LibraryFixture, public ::testing::WithParamInterface<DamagedRun> {
protected:
    Engine LibraryEngine() const override { return Engine::File; }
};

TEST_P(DamagedLibraryRun, StopsNamingVerifyAndKeepsNothing) {
    const DamagedRun& c = GetParam();
    // Only a spell is stored. The Spellbook table still has its root page, and that page is the
    // one overwritten.
    StoreSpell(QStringLiteral("Gloom Ward"), QStringLiteral("2"), {QStringLiteral("Abjuration")});
    const int page = Query(QStringLiteral("PRAGMA page_size"))[0][0].toInt();
    const int root =
        Query(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'Spellbook'"))[0][0]
            .toInt();
    CloseDb();
    QFile library(Settings().path);
    ASSERT_TRUE(library.open(QIODevice::ReadWrite));
    // The same offset rule as in the verify test: page root starts at (root - 1) * page bytes, and
    // the write begins 100 bytes in.
    ASSERT_TRUE(library.seek(qint64(root - 1) * page + 100));
    library.write(QByteArray(200, '\xAA'));
    library.close();
    // The whole damaged file is kept so the run can be shown to change not one byte.
    const QByteArray before = ReadAll(Settings().path);

    const QString spells = InFolder(QStringLiteral("New.spel"));
    QFile file(spells);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A one-spell file with CRLF line ends. Its single record names the Abjuration school, so an
    // import would have a row to add.
    file.write(
        "For Tomewright Use Only\r\n1\r\nNew Spell||1||||||||||||||||||||||||||||||"
        "Abjuration\r\n");
    file.close();
    // Fills the placeholders in both the arguments and the expected message, so each path appears
    // in the message just as it was passed.
    const auto filled = [&](QString text) {
        return text.replace(QStringLiteral("%S"), spells)
            .replace(QStringLiteral("%L"), Settings().path)
            .replace(QStringLiteral("%T"), InFolder(QStringLiteral("Target.mdb")));
    };
    QStringList args;
    // For the import case both arguments become the same path. The expected error holds a single
    // "%S: " line, so the tool must stop at the first file and never try the second.
    for (const QString& arg : c.args) args.append(filled(arg));
    const ProcessRun r = ProcessRun::Run(TwLibrary, args);
    EXPECT_EQ(r.exitCode, 1);
    // Nothing goes to standard output: no partial progress or totals.
    EXPECT_EQ(r.out, QByteArray());
    EXPECT_EQ(QString::fromUtf8(r.err), filled(QString::fromUtf8(c.err)));
    // Compared byte for byte, so even a write the engine would call harmless fails the test.
    EXPECT_TRUE(ReadAll(Settings().path) == before) << "the library was changed";
}

// The copy case reads the library rather than importing into it. Its message starts with the
// tool's name and the library's path, and leaves out "Nothing of this import was kept".
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedLibraryRun,
    ::testing::Values(
        DamagedRun{
            "an import, the same file twice", {"import", "%S", "%S"}, "%S: " TW_DAMAGE_ADVICE},
        DamagedRun{"a copy from it",
                   {"copy", "--from", "%L", "--to", "%T"},
                   "tw-library: Cannot read the spell library %L: The spell library is damaged "
                   "(database disk image is malformed). Run \"tw-library verify\" on the library "
                   "to see what is damaged, and restore it from a copy (a server's library from "
                   "its pg_dump).\n"}));

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the library: every kind of file that is not one is described, and
// none of them is ever created or changed; making a new library.
#include "LibraryFixture.h"

#include "library/engine/DbError.h"
#include "library/engine/DbStatement.h"
#include "library/engine/LibraryFile.h"
#include "library/engine/SqlCipherConnection.h"
#include "model/ErrorConversion.h"
#include "model/TW_Error.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty, so the tests check existence separately.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A failed ASSERT here ends only this helper, not the test that called it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray accessHeader(const char* kind) {
    QByteArray bytes(4096, '\0');
    // kind replaces 15 bytes, so it must be 15 characters long, as both callers' are, or the
    // file's length shifts.
    bytes.replace(0, 4, QByteArray("\x00\x01\x00\x00", 4));
    bytes.replace(4, 15, kind);
    return bytes;
}

enum class Make { Nothing, Empty, PlainSqlite, Jet, Ace, OtherPassword, Noise };

struct BadFile {
    const char* title;
    Make make;
    const char* described;  // a part of the description
    // The error number a caller sees: the program's own, or the engine's code.
    int number;
    const char* source = "TW_Library";
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.title; }

class UnusableLibrary : public LibraryFixture, public ::testing::WithParamInterface<BadFile> {
protected:
    void MakeFile(Make make) {
        const QString path = Settings().path;
        // Any file at the library path is removed first, so Nothing leaves no file at all.
        QFile::remove(path);
        switch (make) {
            case Make::Nothing:
                break;
            case Make::Empty:
                writeFile(path, {});
                break;
            case Make::PlainSqlite: {
                writeFile(path, {});
                // An empty file opened through the connection class, with no library password,
                // ends up holding a table and one row.
                SqlCipherConnection plain(path, SqlCipherConnection::Mode::ExistingFile);
                plain.Exec("CREATE TABLE Spells (Name TEXT); INSERT INTO Spells VALUES ('x')");
                break;
            }
            case Make::Jet:
                writeFile(path, accessHeader("Standard Jet DB"));
                break;
            case Make::Ace:
                writeFile(path, accessHeader("Standard ACE DB"));
                break;
            case Make::OtherPassword: {
                LibrarySettings other = Settings();
                // A real library at the path, made under a random password other than the
                // fixture's.
                other.password = QUuid::createUuid().toString();
                LibraryFile::Create(other, {"Abjuration"});
                break;
            }
            case Make::Noise: {
                QByteArray noise(8192, '\0');
                // A fixed formula, so the bytes are the same on every run.
                for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919) % 251);
                writeFile(path, noise);
                break;
            }
        }
    }
};

TEST_P(UnusableLibrary, IsDescribedAndLeftAsItWas) {
    const BadFile& c = GetParam();
    MakeFile(c.make);
    // Existence and bytes are recorded before opening, for the checks after the library is closed.
    const bool existed = QFileInfo::exists(Settings().path);
    const QByteArray before = readAll(Settings().path);

    auto lib = Library();
    // Library() must not throw; it records the failure for ConnectionFailure.
    ASSERT_TRUE(lib->ConnectionFailure()) << c.title;
    const QString description = lib->ConnectionFailure()->Description();
    EXPECT_TRUE(description.contains(QString::fromUtf8(c.described)))
        << c.title << ": " << description.toStdString();
    // The description names the file's path and never holds the password.
    EXPECT_TRUE(description.contains(Settings().path)) << description.toStdString();
    EXPECT_EQ(lib->ConnectionFailure()->Number(), c.number) << c.title;
    EXPECT_EQ(lib->ConnectionFailure()->Source().toStdString(), c.source) << c.title;
    EXPECT_FALSE(description.contains(Settings().password));
    // Later calls on the unusable library throw instead of returning empty results.
    EXPECT_THROW(lib->Fetch_Schools_List(), TW_Error);
    // The library is closed before the file is checked.
    lib.reset();

    EXPECT_EQ(QFileInfo::exists(Settings().path), existed);
    EXPECT_EQ(readAll(Settings().path), before);
    // Opening must not have left a rollback journal beside the file.
    EXPECT_FALSE(QFileInfo::exists(Settings().path + "-journal"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnusableLibrary,
    ::testing::Values(
        BadFile{"missing", Make::Nothing, "tw-library create", TW_Error::FileNotFound},
        BadFile{"empty", Make::Empty, "is an empty file", DbError::NotADatabase},
        BadFile{"plain SQLite", Make::PlainSqlite, "unprotected SQLite database",
                DbError::NotADatabase},
        BadFile{"Jet", Make::Jet, "Microsoft Access database", DbError::NotADatabase},
        BadFile{"ACE", Make::Ace, "Microsoft Access database", DbError::NotADatabase},
        BadFile{"wrong password", Make::OtherPassword, "password does not fit",
                DbError::NotADatabase},
        BadFile{"not a database", Make::Noise, "not a spell library", DbError::NotADatabase}));

TEST_F(LibraryFixture, NoPasswordIsRefusedRatherThanOpeningUnprotected) {
    // With an empty password, opening is refused with InvalidPropertyValue, and so is making a new
    // library.
    Settings().password.clear();
    auto lib = Library();
    ASSERT_TRUE(lib->ConnectionFailure());
    EXPECT_TRUE(lib->ConnectionFailure()->Description().contains("No library password"));
    EXPECT_EQ(lib->ConnectionFailure()->Number(), TW_Error::InvalidPropertyValue);
    EXPECT_EQ(lib->ConnectionFailure()->Source(), QStringLiteral("TW_Library"));
    LibrarySettings fresh = Settings();
    fresh.path = InFolder("New.mdb");
    try {
        LibraryFile::Create(fresh, {});
        ADD_FAILURE() << "a library was made without a password";
    } catch (const DbError& e) {
        // ProgramError turns the engine's error into the program's own number and source.
        const TW_Error told = ProgramError(e);
        EXPECT_EQ(told.Number(), TW_Error::InvalidPropertyValue);
        EXPECT_EQ(told.Source(), QStringLiteral("TW_Library"));
        EXPECT_TRUE(told.Description().contains("No library password"));
    }
    // The refused Create left no file behind.
    EXPECT_FALSE(QFileInfo::exists(fresh.path));
}

TEST_F(LibraryFixture, CreateRefusesAnExistingFile) {
    const QByteArray before = readAll(Settings().path);
    try {
        LibraryFile::Create(Settings(), LibraryFile::StandardSchools());
        FAIL();
    } catch (const DbError& e) {
        const TW_Error told = ProgramError(e);
        EXPECT_TRUE(told.Is(TW_Error::PathFileAccess));
        EXPECT_TRUE(told.Description().contains("already exists"));
    }
    // The refusal happens before any write: the existing file's bytes are unchanged.
    EXPECT_EQ(readAll(Settings().path), before);
}

TEST_F(LibraryFixture, NewLibraryIsProtectedAndHoldsTheFiveTablesAndTheSchools) {
    LibrarySettings fresh = Settings();
    fresh.path = InFolder("New.mdb");
    LibraryFile::Create(fresh, LibraryFile::StandardSchools());
    // Encrypted from the first byte: no plain header, no readable names.
    const QByteArray bytes = readAll(fresh.path);
    // A file that is not encrypted would start with this header and hold the school names in plain
    // text.
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    EXPECT_FALSE(bytes.contains("Conjuration"));

    // The fixture now points at the new library, so Query reads it.
    Settings() = fresh;
    Rows tables = Query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    // Beside the five, the text index, its writers' mark and the engine's own
    // tables of it.
    EXPECT_EQ(tables, Rows({{"SpellCasters"},
                            {"SpellandSphere"},
                            {"Spellbook"},
                            {"Spells"},
                            {"Sphere Names"},
                            {"TW_Spells_Text"},
                            {"TW_Spells_TextLater"},
                            {"TW_Spells_Text_docsize"},
                            {"TW_Spells_Text_segdir"},
                            {"TW_Spells_Text_segments"},
                            {"TW_Spells_Text_stat"}}));
    QStringList columns;
    for (const QStringList& c : Query("PRAGMA table_info(Spells)")) columns << c[1] + " " + c[2];
    EXPECT_EQ(columns,
              QStringList({"Name TEXT", "Lvl TEXT", "Frequency TEXT", "Book TEXT", "Page TEXT",
                           "Components TEXT", "Range TEXT", "Duration TEXT", "Area of Effect TEXT",
                           "Casting Time TEXT", "Casting Time Type TEXT", "Saving Throw TEXT",
                           "Description TEXT", "Author TEXT"}));
    // No collation of this program's in the file, so other tools read and write
    // it; the lookup indexes use the engine's own.
    EXPECT_TRUE(Query("SELECT sql FROM sqlite_master WHERE sql LIKE '%TW_NOCASE%'").empty());
    EXPECT_EQ(Query("SELECT tbl_name, sql FROM sqlite_master WHERE type = 'index' ORDER BY name"),
              Rows({{"SpellCasters",
                     "CREATE INDEX \"TW_SpellCasters_Spellbook\" ON "
                     "\"SpellCasters\" (\"Spellbook\" COLLATE NOCASE)"},
                    {"SpellandSphere",
                     "CREATE INDEX \"TW_SpellandSphere_Name\" ON "
                     "\"SpellandSphere\" (\"Name\" COLLATE NOCASE)"},
                    {"Spellbook",
                     "CREATE INDEX \"TW_Spellbook_Caster\" ON \"Spellbook\" "
                     "(\"Caster\" COLLATE NOCASE)"},
                    {"Spells",
                     "CREATE UNIQUE INDEX \"TW_Spells_Name\" ON \"Spells\" (\"Name\" "
                     "COLLATE NOCASE)"},
                    {"TW_Spells_Text_segdir", ""}}));
    // The standard schools give 23 rows.
    EXPECT_EQ(Count("Sphere Names"), 23);
}

// Ordered by the stored names, letter case ignored; then trimmed.
TEST_F(LibraryFixture, SchoolsComeBackTrimmedInCaseBlindOrder) {
    // The standard schools are removed so that only the six below are listed.
    Exec("DELETE FROM [Sphere Names]");
    for (const char* name :
         {"  necromancy ", "Abjuration", "élan", "Zeal", "ÉCOLE", "alteration"}) {
        Exec("INSERT INTO [Sphere Names] (Sphere_Name) VALUES (?1)", {QString::fromUtf8(name)});
    }
    // Sorting looks at the stored names, so "  necromancy " comes first because of its leading
    // blanks, and "ÉCOLE" and "élan" come after "Zeal". Trimming happens after sorting.
    EXPECT_EQ(Library()->Fetch_Schools_List(),
              QStringList({"necromancy", "Abjuration", "alteration", "Zeal", "ÉCOLE", "élan"}));
    Exec("DELETE FROM [Sphere Names]");
    // An empty school table gives an empty list, not an error.
    EXPECT_TRUE(Library()->Fetch_Schools_List().isEmpty());
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// ImportSpells and Add_New_Spell against a real library: a file, and for the
// scenarios a database on the server as well.
#include "LibraryFixture.h"

#include "library/Database.h"
#include "library/ImportTransaction.h"
#include "library/engine/DbConnection.h"
#include "library/engine/DbTransaction.h"
#include "model/TW_Error.h"

#include <QScopeGuard>

#include <unistd.h>

namespace {

// A spell written into the library before the import: a Spells row with this name and level, and
// one SpellandSphere row per entry of spheres.
struct StoredSpell {
    QString name;
    QString level;
    QStringList spheres;
};

// One row of the scenario table. The library starts with the rows from before, the file holds the
// loaded spells, and after one ImportSpells of the checked spells the tables and the returned
// counts must match the remaining fields exactly, row order included.
struct ImportScenario {
    const char* title;
    std::vector<StoredSpell> before;
    std::vector<LoadedSpell> loaded;
    Rows spells;   // Name, Lvl afterwards
    Rows schools;  // Name, Sphere afterwards
    int added;
    int overwritten;
};

// Google Test prints a parameter through PrintTo when a case fails, so the scenario's title is
// shown instead of a dump of its bytes.
void PrintTo(const ImportScenario& s, std::ostream* os) { *os << s.title; }

// A school name that the write hooks of the failure cases look for in a row's values before
// throwing; where no hook looks for it, it is stored like any other school.
const QString Boom = QStringLiteral("Boom");

// Each row follows the field order of ImportScenario. A loaded spell given without a level comes
// out at level 1, as Kept and Odd show.
std::vector<ImportScenario> importScenarios() {
    return {
        {"new spells get their rows and their schools in order; no schools, no rows",
         {},
         {{"Ember Lattice", {"Invocation/Evocation", "Alteration"}, "3"},
          {"Stone Lantern", {}, "1"}},
         {{"Ember Lattice", "3"}, {"Stone Lantern", "1"}},
         {{"Ember Lattice", "Invocation/Evocation"}, {"Ember Lattice", "Alteration"}},
         2,
         0},
        {"an unchecked spell, and one without a row of exactly its name, stay out",
         {},
         {{"Kept", {"Abjuration"}},
          {"Unchecked", {"Abjuration"}, "1", false},
          {"Unlisted", {"Abjuration"}, "1", true, false}},
         {{"Kept", "1"}},
         {{"Kept", "Abjuration"}},
         1,
         0},
        {"an existing spell is rewritten and its schools replaced; no schools now, none kept",
         {{"Gloom Ward", "2", {"Abjuration", "Illusion/Phantasm"}},
          {"Whisper", "1", {"Divination"}}},
         {{"Gloom Ward", {"Alteration"}, "5"}, {"Whisper", {}, "4"}},
         {{"Gloom Ward", "5"}, {"Whisper", "4"}},
         {{"Gloom Ward", "Alteration"}},
         0,
         2},
        {"letter case is ignored for every letter; the stored name takes the file's case",
         {{"éclair de givre", "1", {"Alteration"}}, {"STONE lantern", "1", {"Abjuration"}}},
         {{"ÉCLAIR DE GIVRE", {"Divination"}, "6"}, {"Stone Lantern", {"Necromancy"}, "2"}},
         {{"ÉCLAIR DE GIVRE", "6"}, {"Stone Lantern", "2"}},
         {{"ÉCLAIR DE GIVRE", "Divination"}, {"Stone Lantern", "Necromancy"}},
         0,
         2},
        {"letters outside ASCII match past the ASCII part and from the first letter on; an ASCII "
         "letter matches no other letter",
         {{"aÉ", "1", {}}, {"ΣΟΦΊΑ", "1", {}}, {"\u212Aey", "1", {}}},
         {{"Aé", {}, "2"}, {"σοφία", {}, "3"}, {"key", {}, "4"}},
         {{"Aé", "2"}, {"σοφία", "3"}, {"\u212Aey", "1"}, {"key", "4"}},
         {},
         1,
         2},
        {"two records of one name: the first is added, the later one wins",
         {},
         {{"Twin", {"Abjuration"}, "1"}, {"Twin", {"Alteration", "Divination"}, "2"}},
         {{"Twin", "2"}},
         {{"Twin", "Alteration"}, {"Twin", "Divination"}},
         1,
         1},
        {"one name twice in other letter case, over a stored spell and not: each later record "
         "overwrites the one before, in the file's case",
         {{"gloom ward", "2", {"Abjuration"}}},
         {{"Twin Flame", {"Abjuration"}, "1"},
          {"GLOOM WARD", {"Illusion/Phantasm"}, "3"},
          {"TWIN FLAME", {"Alteration", "Divination"}, "2"},
          {"Gloom Ward", {}, "4"},
          {"twin flame", {"Necromancy"}, "5"}},
         {{"Gloom Ward", "4"}, {"twin flame", "5"}},
         {{"twin flame", "Necromancy"}},
         1,
         4},
        {"a name with blanks around it overwrites the stored trimmed name",
         {{"Gloom Ward", "2", {"Abjuration"}}},
         {{"  Gloom Ward ", {"Alteration"}, "7"}},
         {{"Gloom Ward", "7"}},
         {{"Gloom Ward", "Alteration"}},
         0,
         1},
        {"school names are stored trimmed by both writers: adding and overwriting",
         {{"Glow", "1", {"Abjuration"}}},
         {{"Spark", {" Alteration ", "  Abjuration"}}, {"Glow", {" Divination "}, "2"}},
         {{"Glow", "2"}, {"Spark", "1"}},
         {{"Spark", "Alteration"}, {"Spark", "Abjuration"}, {"Glow", "Divination"}},
         1,
         1},
        {"names with quotes or shaped like SQL are plain data",
         {{"Say \"Hi\"", "1", {"Abjuration"}}},
         {{"Say \"Hi\"", {"Alteration"}, "2"},
          {"x\" OR \"1\"=\"1", {"Divination"}, "3"},
          {"'); DROP TABLE Spells; --", {}, "4"}},
         {{"Say \"Hi\"", "2"}, {"x\" OR \"1\"=\"1", "3"}, {"'); DROP TABLE Spells; --", "4"}},
         {{"Say \"Hi\"", "Alteration"}, {"x\" OR \"1\"=\"1", "Divination"}},
         2,
         1},
        {"an empty school name is written as an empty Sphere",
         {},
         {{"Odd", {"Abjuration", ""}}},
         {{"Odd", "1"}},
         {{"Odd", "Abjuration"}, {"Odd", ""}},
         1,
         0},
    };
}

// Every scenario on each engine: the library behaves the same on both.
class SpellImport : public LibraryFixture,
                    public ::testing::WithParamInterface<std::tuple<ImportScenario, Engine>> {
protected:
    // The fixture builds the library on the engine this returns, taken from the tuple's second
    // element, so each scenario runs once per engine.
    Engine LibraryEngine() const override { return std::get<1>(GetParam()); }
};

TEST_P(SpellImport, LeavesTheLibraryAsThePartsSay) {
    // A reference into the parameter, which Google Test keeps alive for the whole test.
    const ImportScenario& s = std::get<0>(GetParam());
    // The stored spells go in before the file is loaded and the library object is made, so the
    // import finds them already present.
    for (const StoredSpell& stored : s.before)
        StoreSpell(stored.name, stored.level, stored.spheres);
    Load(s.loaded);

    auto lib = Library();
    // The streamed message is only evaluated when the assertion fails, so ConnectionFailure() is
    // dereferenced only when it is set.
    ASSERT_FALSE(lib->ConnectionFailure()) << lib->ConnectionFailure()->Description().toStdString();
    // The overwrite argument is left at its default; the overwritten counts the scenarios expect
    // show that stored spells are rewritten with it.
    const ImportCounts counts = lib->ImportSpells(Checked());

    EXPECT_EQ(Spells(), s.spells);
    EXPECT_EQ(Schools(), s.schools);
    EXPECT_EQ(counts.added, s.added);
    EXPECT_EQ(counts.overwritten, s.overwritten);
    // Nothing is left alone when overwriting, so every scenario expects zero here.
    EXPECT_EQ(counts.leftAlone, 0);
    // The counts kept for after a failure are those returned.
    EXPECT_EQ(lib->LastImportCounts().added, s.added);
    EXPECT_EQ(lib->LastImportCounts().overwritten, s.overwritten);
    EXPECT_EQ(lib->LastImportCounts().leftAlone, 0);
}

// Combine varies its last generator fastest, so consecutive indices walk the engines of one
// scenario; dividing by the number of engines gives the scenario's position. With two engines,
// index 5 is scenario 2 on the second engine.
INSTANTIATE_TEST_SUITE_P(Scenarios, SpellImport,
                         ::testing::Combine(::testing::ValuesIn(importScenarios()),
                                            ::testing::ValuesIn(Engines)),
                         [](const auto& p) {
                             // Names must be unique and made of letters, digits and underscores,
                             // hence the number and the engine name joined by an underscore.
                             return "Scenario" + std::to_string(p.index / std::size(Engines)) +
                                    "_" + EngineName(std::get<1>(p.param));
                         });

// A spell imported again leaves every row that already holds what the import
// would write unwritten, compared after trimming, the name's letter case
// included; it still counts as overwritten.
struct UnchangedCase {
    const char* title;
    // The file imported the second time, over the library that FirstImport left.
    std::vector<LoadedSpell> again;
    QStringList written;  // the tables written, sorted
};

// Prints the case's title in failure messages in place of the parameter's bytes.
void PrintTo(const UnchangedCase& c, std::ostream* os) { *os << c.title; }

// Both spells of the first import appear in every case's second file, which is why each case
// expects two overwritten and none added.
const std::vector<LoadedSpell> FirstImport = {{"Gloom Ward", {"Abjuration", "Alteration"}, "2"},
                                              {"Whisper", {}, "1"}};

// The written lists are compared after sorting, so SpellandSphere comes before Spells (a sorts
// before s after the shared prefix Spell).
const UnchangedCase UnchangedCases[] = {
    {"the same spells: nothing is written", FirstImport, {}},
    {"blanks around the name, the level and the schools: trimmed, nothing is written",
     {{"  Gloom Ward ", {" Abjuration", "Alteration  "}, " 2"}, {"Whisper ", {}, "1 "}},
     {}},
    {"the name in other letter case: the spell row and its school rows, which hold the name",
     {{"GLOOM WARD", {"Abjuration", "Alteration"}, "2"}, {"Whisper", {}, "1"}},
     {"SpellandSphere", "Spells"}},
    {"another level: the spell row alone",
     {{"Gloom Ward", {"Abjuration", "Alteration"}, "3"}, {"Whisper", {}, "1"}},
     {"Spells"}},
    {"the schools in another order: the school rows alone",
     {{"Gloom Ward", {"Alteration", "Abjuration"}, "2"}, {"Whisper", {}, "1"}},
     {"SpellandSphere"}},
};

class UnchangedRows : public LibraryFixture,
                      public ::testing::WithParamInterface<std::tuple<UnchangedCase, Engine>> {
protected:
    Engine LibraryEngine() const override { return std::get<1>(GetParam()); }
    // The server's version of each row: a row written again gets a new one.
    QStringList Versions(const QString& table) {
        // The file engine has no row versions to compare, so it yields an empty list.
        if (LibraryEngine() != Engine::Server) return {};
        // xmin is the PostgreSQL system column naming the transaction that wrote a row version;
        // any UPDATE, even to equal values, makes a new version with a new xmin. The table name is
        // quoted so its mixed case is kept.
        return Column(QStringLiteral("SELECT rowid || ':' || xmin::text FROM \"%1\" ORDER BY rowid")
                          .arg(table));
    }
};

TEST_P(UnchangedRows, AreLeftUnwritten) {
    const UnchangedCase& c = std::get<0>(GetParam());
    // The first import fills the library; its rows and row versions are captured before the second
    // file is loaded.
    Load(FirstImport);
    Library()->ImportSpells(Checked());
    const Rows spells = Spells();
    const Rows schools = Schools();
    const QStringList spellVersions = Versions(QStringLiteral("Spells"));
    const QStringList schoolVersions = Versions(QStringLiteral("SpellandSphere"));

    Load(c.again);
    QStringList written;
    // The hook is called with the table of each write; each table is recorded once, whatever the
    // number of rows written to it.
    Database::SetWriteHook([&](const QString& table, const QStringList&) {
        if (!written.contains(table)) written.append(table);
    });
    // The hook is static to Database, so the guard clears it at scope end, also when the import
    // throws, and it cannot reach later tests.
    const auto unhook = qScopeGuard([] { Database::SetWriteHook(nullptr); });
    const ImportCounts counts = Library()->ImportSpells(Checked());
    // Sorted so the order in which the import touches the tables does not matter.
    written.sort();
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(counts.added, 0);
    // Every second file holds both stored names, so both count as overwritten even when no row is
    // written.
    EXPECT_EQ(counts.overwritten, 2);
    // Whole tables are compared only when nothing was written; when the name's letter case changes
    // the rows legitimately differ.
    if (c.written.isEmpty()) {
        EXPECT_EQ(Spells(), spells);
        EXPECT_EQ(Schools(), schools);
    }
    // A table's versions must be unchanged exactly when that table is absent from written. For
    // another level, the Spells versions change and the SpellandSphere versions stay.
    if (LibraryEngine() == Engine::Server) {
        EXPECT_EQ(Versions(QStringLiteral("Spells")) == spellVersions,
                  !c.written.contains(QStringLiteral("Spells")));
        EXPECT_EQ(Versions(QStringLiteral("SpellandSphere")) == schoolVersions,
                  !c.written.contains(QStringLiteral("SpellandSphere")));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnchangedRows,
                         ::testing::Combine(::testing::ValuesIn(UnchangedCases),
                                            ::testing::ValuesIn(Engines)),
                         [](const auto& p) {
                             return "Case" + std::to_string(p.index / std::size(Engines)) + "_" +
                                    EngineName(std::get<1>(p.param));
                         });

// Without overwrite a stored spell stays as it is, whatever the file holds,
// and only new names are added; the server is asked which names it holds.
class WithoutOverwrite : public LibraryFixture, public ::testing::WithParamInterface<Engine> {
protected:
    Engine LibraryEngine() const override { return GetParam(); }
};

// The stored names differ from the file's only in letter case, ASCII and not. Both are found and
// left as they are (level 2 and 1, their old schools), giving leftAlone 2. Ember has no match and
// is added with its school, giving added 1.
TEST_P(WithoutOverwrite, StoredSpellsStayAndNewOnesAreAdded) {
    StoreSpell("GLOOM ward", "2", {"Abjuration"});
    StoreSpell(QString("éclair"), "1", {"Divination"});
    Load({{"Gloom Ward", {"Alteration"}, "5"},
          {"Ember", {"Necromancy"}, "3"},
          {QString("ÉCLAIR"), {}, "4"}});
    // The second argument false turns overwriting off.
    const ImportCounts counts = Library()->ImportSpells(Checked(), false);
    EXPECT_EQ(Spells(), Rows({{"GLOOM ward", "2"}, {QString("éclair"), "1"}, {"Ember", "3"}}));
    EXPECT_EQ(Schools(), Rows({{"GLOOM ward", "Abjuration"},
                               {QString("éclair"), "Divination"},
                               {"Ember", "Necromancy"}}));
    EXPECT_EQ(counts.added, 1);
    EXPECT_EQ(counts.overwritten, 0);
    EXPECT_EQ(counts.leftAlone, 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, WithoutOverwrite, ::testing::ValuesIn(Engines),
                         [](const auto& p) { return EngineName(p.param); });

// Made by hand with other tools: other letter case in names, declared types,
// keys, an index and an extra column.
TEST_F(LibraryFixture, WorksOnALibraryShapedByAnotherTool) {
    Exec("DROP TABLE Spells");
    Exec("DROP TABLE SpellandSphere");
    Exec(
        "CREATE TABLE spells (id INTEGER PRIMARY KEY, name VARCHAR(100), lvl INT, frequency,"
        " book, page, components, range, duration, [area of effect], [casting time],"
        " [casting time type], [saving throw], description MEMO, author, extra DEFAULT 'x')");
    // An index on the name with a case-insensitive collation, which the import's writes must keep
    // consistent.
    Exec("CREATE INDEX spells_name ON spells (name COLLATE NOCASE)");
    Exec("CREATE TABLE spellandsphere (id INTEGER PRIMARY KEY AUTOINCREMENT, name, sphere)");
    // Stored into the reshaped table, this row gets id 1.
    StoreSpell("GLOOM WARD", "1", {"Abjuration"});
    Load({{"Gloom Ward", {"Alteration"}, "2"}, {"Fresh", {"Divination"}, "3"}});
    Library()->ImportSpells(Checked());
    // Gloom Ward keeps id 1 and the default 'x' of extra, so the overwrite changed the existing
    // row in place, taking the file's letter case. Fresh gets the next id, 2.
    EXPECT_EQ(Query("SELECT id, name, lvl, extra FROM spells ORDER BY id"),
              Rows({{"1", "Gloom Ward", "2", "x"}, {"2", "Fresh", "3", "x"}}));
    EXPECT_EQ(Schools(), Rows({{"Gloom Ward", "Alteration"}, {"Fresh", "Divination"}}));
    // SQLite answers a single row ok when the tables and the index agree.
    EXPECT_EQ(Query("PRAGMA integrity_check"), Rows({{"ok"}}));
}

TEST_F(LibraryFixture, ImportedSpellKeepsEveryTrimmedField) {
    Load({{"  Ember Lattice  ", {"Alteration"}, " 3 "}});
    // A reference to the first loaded spell, so fields beyond name, schools and level can be set
    // before the import.
    TW_Spell& spell = LoadedAt(0);
    spell.Set_Spell_Frequency(QStringLiteral(" Rare "));
    spell.Set_Spell_Area_of_Effect(QStringLiteral("20-foot cube "));
    spell.Set_Spell_Casting_Time_Type(QStringLiteral("Segment(s)"));
    // The expected value shows that only the blanks at both ends are removed; the line breaks,
    // including the final one, are kept.
    spell.Set_Spell_Description(QStringLiteral("  Line one\r\nLine two\r\n  "));
    spell.Set_Spell_Author(QStringLiteral(" Aldric Venn"));
    Library()->ImportSpells(Checked());
    EXPECT_EQ(Query(QStringLiteral("SELECT Name, Lvl, Frequency, \"Area of Effect\", "
                                   "\"Casting Time Type\", Description, Author FROM Spells")),
              Rows({{"Ember Lattice", "3", "Rare", "20-foot cube", "Segment(s)",
                     "Line one\r\nLine two\r\n", "Aldric Venn"}}));
}

// A failure part way: the spells before it stay whole, the failing spell leaves
// no row at all, nothing after it is written, and one error is raised. The
// positions cross the boundaries of the groups that share a savepoint.
class FailurePartWay : public LibraryFixture, public ::testing::WithParamInterface<int> {};

TEST_P(FailurePartWay, KeepsTheSpellsBeforeTheFailureWhole) {
    // The position, counted from 1, of the spell whose second school is Boom. Three more spells
    // follow it, so there is always work after the failure.
    const int failing = GetParam();
    std::vector<LoadedSpell> loaded;
    for (int i = 1; i <= failing + 3; ++i) {
        loaded.push_back(
            {QStringLiteral("Spell %1").arg(i),
             {QStringLiteral("Abjuration"), i == failing ? Boom : QStringLiteral("Alteration")}});
    }
    Load(loaded);
    int failures = 0;
    // The hook throws on the failing spell's school row, with an empty source and a padded
    // description; the library reports its own source and the trimmed text.
    Database::SetWriteHook([&](const QString& table, const QStringList& values) {
        if (table == u"SpellandSphere" && values.contains(Boom)) {
            ++failures;
            throw TW_Error(TW_Error::ObjectError, QString(), QStringLiteral("  Disk on fire  "));
        }
    });

    auto lib = Library();
    try {
        lib->ImportSpells(Checked());
        // Reached only if no exception escapes; FAIL ends the test at once.
        FAIL() << "the import did not fail";
    } catch (const TW_Error& e) {
        EXPECT_EQ(e.Number(), TW_Error::ObjectError);
        EXPECT_EQ(e.Source(), QStringLiteral("ImportSpells"));
        EXPECT_EQ(e.Description(), QStringLiteral("Disk on fire"));
    }
    // The failing spell's Boom write reaches the hook only once, so that spell is not tried a
    // second time.
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(Count(QStringLiteral("Spells")), failing - 1);
    // Each kept spell has exactly two school rows, Abjuration and Alteration.
    EXPECT_EQ(Count(QStringLiteral("SpellandSphere")), 2 * (failing - 1));
    // The failing spell's Abjuration row may have been written before Boom, but no trace of the
    // spell itself is left.
    EXPECT_TRUE(Query(QStringLiteral("SELECT 1 FROM Spells WHERE Name = ?1"),
                      {QStringLiteral("Spell %1").arg(failing)})
                    .empty());
    EXPECT_EQ(lib->LastImportCounts().added, failing - 1);

    // The library is usable afterwards, and the kept spells are found again.
    Database::SetWriteHook(nullptr);
    // All failing + 3 spells are imported again: the failing - 1 kept ones are found and
    // overwritten, and the failing spell plus the three after it are added. With failing 3 that is
    // 2 overwritten and 4 added.
    lib->ImportSpells(Checked());
    EXPECT_EQ(lib->LastImportCounts().overwritten, failing - 1);
    EXPECT_EQ(lib->LastImportCounts().added, 4);
}

// The positions are the first spell, one inside the first group, the last of the first group, the
// first of the second group, and one far into the file.
INSTANTIATE_TEST_SUITE_P(Positions, FailurePartWay,
                         ::testing::Values(1, 3, int(ImportTransaction::GroupSize),
                                           int(ImportTransaction::GroupSize) + 1, 300));

// The spells before a failure run again; when one of them fails this time, the
// spells before that one are kept, and the first failure is the one reported.
TEST_F(LibraryFixture, AFailureWhileRunningTheKeptSpellsAgainKeepsThoseBeforeIt) {
    std::vector<LoadedSpell> loaded;
    // Six spells with one school each; Spell 5's school is Boom.
    for (int i = 1; i <= 6; ++i) {
        loaded.push_back(
            {QStringLiteral("Spell %1").arg(i), {i == 5 ? Boom : QStringLiteral("Alteration")}});
    }
    Load(loaded);
    int thirdSpellWrites = 0;
    // Any Boom value throws, which stops the first run at Spell 5. A Spells write holding exactly
    // the element Spell 3 throws on its second occurrence, that is, during the rerun of the kept
    // spells.
    Database::SetWriteHook([&](const QString& table, const QStringList& values) {
        if (values.contains(Boom))
            throw TW_Error(TW_Error::ObjectError, QString(), QStringLiteral("Disk on fire"));
        if (table == u"Spells" && values.contains(QStringLiteral("Spell 3")) &&
            ++thirdSpellWrites == 2)
            throw TW_Error(TW_Error::ObjectError, QString(), QStringLiteral("Disk on fire again"));
    });
    auto lib = Library();
    try {
        lib->ImportSpells(Checked());
        FAIL() << "the import did not fail";
    } catch (const TW_Error& e) {
        // The first failure, not the second, is reported.
        EXPECT_EQ(e.Description(), QStringLiteral("Disk on fire"));
    }
    Database::SetWriteHook(nullptr);
    // Spell 3's row is written once in the first run and once in the rerun.
    EXPECT_EQ(thirdSpellWrites, 2);
    // The rerun failed at Spell 3, so only Spell 1 and Spell 2 remain; Spell 3 and Spell 4, kept
    // after the first failure, are gone.
    EXPECT_EQ(Spells(), Rows({{"Spell 1", "1"}, {"Spell 2", "1"}}));
    EXPECT_EQ(Schools(), Rows({{"Spell 1", "Alteration"}, {"Spell 2", "Alteration"}}));
    EXPECT_EQ(lib->LastImportCounts().added, 2);
}

TEST_F(LibraryFixture, EngineFailureInAnOverwriteRestoresTheSpellsOldSchools) {
    StoreSpell(QStringLiteral("Gloom Ward"), QStringLiteral("2"), {QStringLiteral("Abjuration")});
    // Nine holds level 9 and no school rows, so the unique index below makes level 9 unavailable
    // to any other spell.
    StoreSpell(QStringLiteral("Nine"), QStringLiteral("9"));
    // The engine itself refuses the rewrite of the spell's row, after its
    // school rows were already replaced: another tool made levels unique.
    Exec(QStringLiteral("CREATE UNIQUE INDEX Levels ON Spells (Lvl)"));
    // First is new with level 1. Gloom Ward is an overwrite to level 9, which the index refuses.
    Load({{"First", {"Alteration"}}, {"Gloom Ward", {"Divination"}, "9"}});
    auto lib = Library();
    try {
        lib->ImportSpells(Checked());
        FAIL() << "the import did not fail";
    } catch (const TW_Error& e) {
        EXPECT_EQ(e.Source(), QStringLiteral("ImportSpells"));
        // The engine's own message is passed through as the description.
        EXPECT_EQ(e.Description(), QStringLiteral("UNIQUE constraint failed: Spells.Lvl"));
    }
    // First stays added, while Gloom Ward is back at level 2 with its old Abjuration school,
    // although its schools had already been replaced when the row write failed.
    EXPECT_EQ(Spells(), Rows({{"Gloom Ward", "2"}, {"Nine", "9"}, {"First", "1"}}));
    EXPECT_EQ(Schools(), Rows({{"Gloom Ward", "Abjuration"}, {"First", "Alteration"}}));
}

TEST_F(LibraryFixture, KilledImportLeavesTheLibraryAsItWas) {
    StoreSpell(QStringLiteral("Before"), QStringLiteral("1"), {QStringLiteral("Abjuration")});
    std::vector<LoadedSpell> loaded;
    // 600 new spells with one school each, enough for the kill to fall well into the import.
    for (int i = 0; i < 600; ++i)
        loaded.push_back({QStringLiteral("Spell %1").arg(i), {"Alteration"}});
    Load(loaded);
    CloseDb();  // no connection of the parent's is carried into the child
    // EXPECT_EXIT runs the block in a forked child. _exit ends it at once, without destructors or
    // exit handlers, so nothing the import had in progress is finished.
    EXPECT_EXIT(
        {
            int writes = 0;
            Database::SetWriteHook([&](const QString&, const QStringList&) {
                // Exit code 7 shows the kill was reached; an import that finished would exit 0 and
                // fail the expectation.
                if (++writes == 1000) _exit(7);
            });
            Library()->ImportSpells(Checked());
            _exit(0);
        },
        ::testing::ExitedWithCode(7), "");
    // Even spells written long before the kill are absent: only the spell stored beforehand
    // remains.
    EXPECT_EQ(Spells(), Rows({{"Before", "1"}}));
    EXPECT_EQ(Schools(), Rows({{"Before", "Abjuration"}}));
}

TEST_F(LibraryFixture, WithoutADatabaseOnlyAnImportWithWorkFails) {
    // A wrong password makes connecting fail when the library is made.
    Settings().password = QStringLiteral("not the password");
    auto lib = Library();
    ASSERT_TRUE(lib->ConnectionFailure());

    // With only an unchecked spell the import has nothing to write, so the failed connection is
    // never touched.
    Load({{"Unchecked", {}, "1", false}});
    EXPECT_NO_THROW(lib->ImportSpells(Checked()));

    // One checked spell gives the import work, and it then raises the connection failure as its
    // own error.
    Load({{"Checked", {}}});
    try {
        lib->ImportSpells(Checked());
        FAIL() << "the import did not fail";
    } catch (const TW_Error& e) {
        EXPECT_EQ(e.Number(), TW_Error::ObjectError);
        EXPECT_EQ(e.Source(), QStringLiteral("ImportSpells"));
        EXPECT_EQ(e.Description(), lib->ConnectionFailure()->Description());
    }
    // Other library calls fail too while there is no connection.
    EXPECT_THROW(lib->Fetch_Schools_List(), TW_Error);
}

TEST_F(LibraryFixture, AnotherWriterMakesTheImportWaitThenFailWithoutWriting) {
    Load({{"Blocked", {"Abjuration"}}});
    auto lib = Library();
    {
        // An open transaction on the fixture's own connection holds the write lock until the block
        // closes and otherwise writes nothing.
        DbTransaction otherWriter(Db());
        try {
            lib->ImportSpells(Checked());
            FAIL() << "the import did not fail";
        } catch (const TW_Error& e) {
            EXPECT_EQ(e.Source(), QStringLiteral("ImportSpells"));
            // The import waits for the lock and then gives up with a message naming the other
            // program's use.
            EXPECT_TRUE(e.Description().contains(QStringLiteral("in use by another program")))
                << e.Description().toStdString();
        }
    }
    // Nothing was written while blocked.
    EXPECT_EQ(Count(QStringLiteral("Spells")), 0);
    lib->ImportSpells(Checked());  // and once the other writer is done, it goes through
    EXPECT_EQ(Spells(), Rows({{"Blocked", "1"}}));
}

TEST_F(LibraryFixture, ChangesByOtherProgramsBetweenImportsAreSeen) {
    Load({{"Shared", {"Abjuration"}}});
    auto lib = Library();
    // The first import writes Shared with Abjuration.
    lib->ImportSpells(Checked());
    // Another program renames the spell and stores one of its own.
    Exec(QStringLiteral("UPDATE Spells SET Name = 'Renamed'"));
    Exec(QStringLiteral("DELETE FROM SpellandSphere"));
    StoreSpell(QStringLiteral("SHARED"), QStringLiteral("8"), {QStringLiteral("Divination")});

    // Shared now matches the stored SHARED whatever the case, so it is overwritten (level 8 to 1,
    // Divination to Abjuration, name to the file's case). The renamed row is untouched, so the
    // names are read again rather than remembered from the first import.
    lib->ImportSpells(Checked());
    EXPECT_EQ(lib->LastImportCounts().overwritten, 1);
    EXPECT_EQ(Spells(), Rows({{"Renamed", "1"}, {"Shared", "1"}}));
    EXPECT_EQ(Schools(), Rows({{"Shared", "Abjuration"}}));
}

TEST_F(LibraryFixture, AddNewSpellOnItsOwnIsWholeOrNothing) {
    // The lone spell's second school is Boom.
    Load({{"Alone", {"Abjuration", Boom}}});
    auto lib = Library();
    Database::SetWriteHook([](const QString&, const QStringList& values) {
        // The thrown error carries number 0.
        if (values.contains(Boom)) throw TW_Error(0, QString(), QStringLiteral("no room"));
    });
    // The Abjuration row may be written before Boom's throws, yet neither table keeps anything.
    EXPECT_THROW(lib->Add_New_Spell(LoadedAt(0)), TW_Error);
    EXPECT_EQ(Count(QStringLiteral("Spells")), 0);
    EXPECT_EQ(Count(QStringLiteral("SpellandSphere")), 0);

    Database::SetWriteHook(nullptr);
    lib->Add_New_Spell(LoadedAt(0));
    // Without the hook Boom is stored as an ordinary school name.
    EXPECT_EQ(Schools(), Rows({{"Alone", "Abjuration"}, {"Alone", "Boom"}}));
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// ImportSpellbook with its three options against a real library: a file, and
// for the combinations of options a database on the server as well.
#include "LibraryFixture.h"

#include "library/Database.h"
#include "model/TW_Error.h"

namespace {

// Thirteen header values whose order is the order of SpellCasters' columns, as the header test's
// SELECT * shows. Only the book's name and level vary here.
QStringList header(const QString& name, const QString& level) {
    return {name, level, "Half-elf", "Illusionist", "4", "3", "2", "1", "", "", "", "", ""};
}

class SpellbookFixture : public LibraryFixture {
protected:
    // Shared is in the library and in the file; Fresh only in the file; Other
    // only in the library's list of the book.
    void Prepare(bool bookExists) {
        // Shared has level 1 and school Abjuration; Other has level 1 and no school rows.
        StoreSpell("Shared", "1", {"Abjuration"});
        StoreSpell("Other", "1");
        if (bookExists) {
            // The stored book's details have level 5, so a replaced header is told apart by its 7.
            StoreBook("Grimoire", "5");
            Exec(
                "INSERT INTO \"Spellbook\" (\"Caster\", \"SpellName\") VALUES ('Grimoire', "
                "'Other')");
        }
        // The file's Shared has level 9 and school Alteration, Fresh is new, and Skipped is
        // unchecked and must leave no trace.
        Load({{"Shared", {"Alteration"}, "9"}, {"Fresh", {}, "2"}, {"Skipped", {}, "3", false}});
        SetSpellbookHeader(header("Grimoire", "7"));
    }
    void StoreBook(const QString& name, const QString& level) {
        // The values are bound as parameters ?1 and ?2, not spliced into the SQL.
        Exec("INSERT INTO \"SpellCasters\" (\"Spellbook\", \"Lvl\") VALUES (?1, ?2)",
             {name, level});
    }
    Rows BookList() {
        // Ordered by rowid, so the list compares in insertion order.
        return Query("SELECT \"Caster\", \"SpellName\" FROM \"Spellbook\" ORDER BY rowid");
    }
    Rows BookRows() {
        return Query("SELECT \"Spellbook\", \"Lvl\" FROM \"SpellCasters\" ORDER BY rowid");
    }
    QString Level(const QString& spell) {
        return Query("SELECT \"Lvl\" FROM \"Spells\" WHERE \"Name\" = ?1", {spell}).at(0).at(0);
    }
};

struct OptionScenario {
    bool bookExists;
    bool replaceList;
    bool replaceDetails;
    bool overwrite;
    Rows list;     // Caster, SpellName afterwards
    Rows details;  // Spellbook, Lvl afterwards
    // Shared's level afterwards: the file's 9 when overwriting, the stored 1 otherwise.
    QString sharedLevel;
};

// The flags stream as 0 or 1, in the order list, details, overwrite.
void PrintTo(const OptionScenario& s, std::ostream* os) {
    *os << (s.bookExists ? "stored" : "new") << " book, options " << s.replaceList
        << s.replaceDetails << s.overwrite;
}

// Reading the table: for a new book every option gives NewList and NewDetails. For a stored book
// replaceList picks NewList over OldList, and replaceDetails picks NewDetails over OldDetails.
// overwrite only decides Shared's level and schools. NewList follows the file's order and omits
// the unchecked Skipped.
const Rows NewList = {{"Grimoire", "Shared"}, {"Grimoire", "Fresh"}};
const Rows OldList = {{"Grimoire", "Other"}};
const Rows NewDetails = {{"Grimoire", "7"}};
const Rows OldDetails = {{"Grimoire", "5"}};

// Every combination of the options, on a book the library holds and on a new one.
const OptionScenario OptionScenarios[] = {
    {false, false, false, false, NewList, NewDetails, "1"},
    {false, false, false, true, NewList, NewDetails, "9"},
    {false, false, true, false, NewList, NewDetails, "1"},
    {false, false, true, true, NewList, NewDetails, "9"},
    {false, true, false, false, NewList, NewDetails, "1"},
    {false, true, false, true, NewList, NewDetails, "9"},
    {false, true, true, false, NewList, NewDetails, "1"},
    {false, true, true, true, NewList, NewDetails, "9"},
    {true, false, false, false, OldList, OldDetails, "1"},
    {true, false, false, true, OldList, OldDetails, "9"},
    {true, false, true, false, OldList, NewDetails, "1"},
    {true, false, true, true, OldList, NewDetails, "9"},
    {true, true, false, false, NewList, OldDetails, "1"},
    {true, true, false, true, NewList, OldDetails, "9"},
    {true, true, true, false, NewList, NewDetails, "1"},
    {true, true, true, true, NewList, NewDetails, "9"},
};

// Every combination on each engine.
class SpellbookOptions : public SpellbookFixture,
                         public ::testing::WithParamInterface<std::tuple<OptionScenario, Engine>> {
protected:
    // The engine comes from the tuple's second element, so each combination runs on each engine.
    Engine LibraryEngine() const override { return std::get<1>(GetParam()); }
};

TEST_P(SpellbookOptions, DecideWhatHappensToStoredBooksAndSpells) {
    const OptionScenario& s = std::get<0>(GetParam());
    Prepare(s.bookExists);
    auto lib = Library();
    // loadedFile.header holds what Prepare set with SetSpellbookHeader.
    const ImportCounts counts = lib->ImportSpellbook(loadedFile.header, Checked(), s.replaceList,
                                                     s.replaceDetails, s.overwrite);

    EXPECT_EQ(BookList(), s.list);
    EXPECT_EQ(BookRows(), s.details);
    EXPECT_EQ(Level("Shared"), s.sharedLevel);
    EXPECT_EQ(Level("Fresh"), "2");  // a spell the library lacks is always added
    // Three rows are Shared and Other, stored beforehand, plus Fresh.
    EXPECT_EQ(Count("Spells"), 3);   // and the unchecked one never
    // Shared's school rows are replaced only when overwriting.
    EXPECT_EQ(Column("SELECT \"Sphere\" FROM \"SpellandSphere\" WHERE \"Name\" = 'Shared'"),
              QStringList{s.overwrite ? "Alteration" : "Abjuration"});
    // The returned counts and those kept by the library must agree. Fresh is the one added; Shared
    // is overwritten or left alone; Other, absent from the file, counts as neither.
    for (const ImportCounts& told : {counts, lib->LastImportCounts()}) {
        EXPECT_EQ(told.added, 1);
        EXPECT_EQ(told.overwritten, s.overwrite ? 1 : 0);
        EXPECT_EQ(told.leftAlone, s.overwrite ? 0 : 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Combinations, SpellbookOptions,
                         ::testing::Combine(::testing::ValuesIn(OptionScenarios),
                                            ::testing::ValuesIn(Engines)),
                         [](const auto& p) {
                             const OptionScenario& s = std::get<0>(p.param);
                             // Each set option appends its own word, so for example a stored book
                             // with only replaceDetails is named Stored_Details followed by the
                             // engine.
                             return std::string(s.bookExists ? "Stored" : "New") +
                                    (s.replaceList ? "_List" : "") +
                                    (s.replaceDetails ? "_Details" : "") +
                                    (s.overwrite ? "_Overwrite" : "") + "_" +
                                    EngineName(std::get<1>(p.param));
                         });

TEST_F(SpellbookFixture, HeaderIsWrittenLastWithEveryValueTrimmed) {
    Load({{"Spell", {}}});
    SetSpellbookHeader(
        {"  Grimoire ", " 7", "Elf ", " Mage ", " 1", "2 ", "3", "4", "5", "6", "7", "8", " 9 "});
    int writes = 0;
    int headerWrite = 0;
    // Writes are numbered in order, and headerWrite keeps the number of the latest SpellCasters
    // write. It equals the total only if nothing was written after the header.
    Database::SetWriteHook([&](const QString& table, const QStringList&) {
        ++writes;
        if (table == u"SpellCasters") headerWrite = writes;
    });
    Library()->ImportSpellbook(loadedFile.header, Checked(), true, true, true);
    EXPECT_EQ(headerWrite, writes);
    // Every padded header value comes back trimmed, in column order.
    EXPECT_EQ(
        Query("SELECT * FROM SpellCasters"),
        Rows({{"Grimoire", "7", "Elf", "Mage", "1", "2", "3", "4", "5", "6", "7", "8", "9"}}));
    EXPECT_EQ(BookList(), Rows({{"Grimoire", "Spell"}}));
}

TEST_F(SpellbookFixture, BookNamesMatchWhateverTheirLetterCase) {
    // The stored book's name differs from the header's only in letter case, including the
    // non-ASCII Ë.
    StoreBook("GRIMOIRE DE MAËLLE", "5");
    Exec("INSERT INTO Spellbook (Caster, SpellName) VALUES ('GRIMOIRE DE MAËLLE', 'Old')");
    Load({{"New", {}}});
    SetSpellbookHeader(header("Grimoire de Maëlle", "7"));
    Library()->ImportSpellbook(loadedFile.header, Checked(), true, true, true);
    // With all options set, the old list row is replaced and the book is named in the header's
    // case.
    EXPECT_EQ(BookList(), Rows({{"Grimoire de Maëlle", "New"}}));
    EXPECT_EQ(BookRows(), Rows({{"Grimoire de Maëlle", "7"}}));
}

TEST_F(SpellbookFixture, ReplacingDetailsDeletesOnlyTheFirstOfTwoStoredRows) {
    StoreBook("Grimoire", "5");
    // Both stored rows match the header's name whatever the case.
    StoreBook("grimoire", "6");
    Load({{"Spell", {}}});
    SetSpellbookHeader(header("Grimoire", "7"));
    Library()->ImportSpellbook(loadedFile.header, Checked(), false, true, false);
    // Only the first match, level 5, is deleted. The new row is added after the remaining grimoire
    // row.
    EXPECT_EQ(BookRows(), Rows({{"grimoire", "6"}, {"Grimoire", "7"}}));
}

TEST_F(SpellbookFixture, TwiceLoadedSpellIsListedTwiceAndOverwrittenOnlyWhenAsked) {
    for (const bool overwrite : {false, true}) {
        // Shows which value of overwrite a failure belongs to.
        SCOPED_TRACE(overwrite);
        // The tables are emptied so each iteration starts from an empty library.
        Exec("DELETE FROM Spells");
        Exec("DELETE FROM Spellbook");
        Exec("DELETE FROM SpellCasters");
        // The second Twin record has level 2. It overwrites the first one's level 1 only when
        // overwriting, and is otherwise counted as left alone.
        Load({{"Twin", {}, "1"}, {"Twin", {}, "2"}});
        SetSpellbookHeader(header("Grimoire", "7"));
        auto lib = Library();
        lib->ImportSpellbook(loadedFile.header, Checked(), true, true, overwrite);
        EXPECT_EQ(BookList(), Rows({{"Grimoire", "Twin"}, {"Grimoire", "Twin"}}));
        EXPECT_EQ(Level("Twin"), overwrite ? "2" : "1");
        EXPECT_EQ(lib->LastImportCounts().leftAlone, overwrite ? 0 : 1);
    }
}

TEST_F(SpellbookFixture, FailureInTheSpellsKeepsTheSpellsBeforeAndTheStoredBookAsItWas) {
    Prepare(true);
    // This replaces the file Prepare loaded. Broken's school makes the hook throw, and Late comes
    // after it.
    Load({{"Fresh", {}, "2"}, {"Broken", {"Boom"}}, {"Late", {}}});
    // The stored book is found, and named, by the header's trimmed name.
    SetSpellbookHeader(header("  Grimoire ", "7"));
    // The thrown error has number 0; the library reports ObjectError.
    Database::SetWriteHook([](const QString&, const QStringList& values) {
        if (values.contains("Boom")) throw TW_Error(0, QString(), "no space left");
    });
    auto lib = Library();
    try {
        lib->ImportSpellbook(loadedFile.header, Checked(), true, true, true);
        FAIL() << "the import did not fail";
    } catch (const TW_Error& e) {
        EXPECT_EQ(e.Number(), TW_Error::ObjectError);
        EXPECT_EQ(e.Source(), "ImportSpellbook");
        // The description is the writer's message followed by a sentence naming the book by its
        // trimmed name.
        EXPECT_EQ(e.Description(), "no space left. The spellbook \"Grimoire\" was left as it was.");
    }
    // The book's list and header are one unit with the rest of the spellbook:
    // neither was touched. Fresh is stored; Broken left nothing.
    EXPECT_EQ(BookList(), OldList);
    EXPECT_EQ(BookRows(), OldDetails);
    // Fresh, before the failure, is stored; Broken and Late are not.
    EXPECT_EQ(Column("SELECT Name FROM Spells ORDER BY rowid"),
              QStringList({"Shared", "Other", "Fresh"}));
    EXPECT_EQ(lib->LastImportCounts().added, 1);
}

TEST_F(SpellbookFixture, WithoutADatabaseItFailsAtOnce) {
    // A path to a file that does not exist, so no database can be opened.
    Settings().path = InFolder("Missing.mdb");
    auto lib = Library();
    // Even with only an unchecked spell, which gives no spell work, the spellbook import fails.
    Load({{"Unchecked", {}, "1", false}});
    try {
        lib->ImportSpellbook(loadedFile.header, Checked(), true, true, true);
        FAIL() << "the import did not fail";
    } catch (const TW_Error& e) {
        EXPECT_EQ(e.Source(), "ImportSpellbook");
        // The description mentions the tw-library create command.
        EXPECT_TRUE(e.Description().contains("tw-library create"));
    }
}

}  // namespace

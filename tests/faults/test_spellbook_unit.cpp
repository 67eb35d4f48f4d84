// SPDX-License-Identifier: GPL-3.0-or-later
// A spellbook is one unit: whatever fails part way through its import, the
// stored spellbook (its list and its header) is exactly as before, the spells
// completed before the failure stay whole, and importing the same file again
// once the cause is gone leaves the library one successful import would have.
#include "LibraryFixture.h"

#include "model/TW_Error.h"

#include <QFile>

namespace {

struct UnitCase {
    const char* title;
    bool bookStored;
    bool overwrite;
    QString fault;  // what another tool did to the library
    QString cure;   // what removes the cause again
    std::vector<LoadedSpell> loaded;
    int addedBeforeFailure;
};

void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.title; }

const QString UniqueList =
    QStringLiteral("CREATE UNIQUE INDEX Other_List ON Spellbook (Caster, SpellName)");
const QString UniqueSchools =
    QStringLiteral("CREATE UNIQUE INDEX Other_Schools ON SpellandSphere (Name, Sphere)");

// A spell listed twice meets a unique list index; a spell with one school twice
// meets a unique school index, and the engine refuses the spell itself.
const std::vector<LoadedSpell> TwiceListed = {
    {"Shared", {"Alteration"}, "9"}, {"Fresh", {}, "2"}, {"Twin", {}, "3"}, {"Twin", {}, "4"}};
const std::vector<LoadedSpell> RefusedSpell = {{"Fresh", {}, "2"},
                                               {"Broken", {"Abjuration", "Abjuration"}, "5"},
                                               {"Shared", {"Alteration"}, "9"}};

const UnitCase UnitCases[] = {
    {.title = "stored book, unique list index",
     .bookStored = true,
     .overwrite = true,
     .fault = UniqueList,
     .cure = "DROP INDEX Other_List",
     .loaded = TwiceListed,
     .addedBeforeFailure = 2},
    {.title = "new book, unique list index, stored spells left alone",
     .bookStored = false,
     .overwrite = false,
     .fault = UniqueList,
     .cure = "DROP INDEX Other_List",
     .loaded = TwiceListed,
     .addedBeforeFailure = 2},
    {.title = "stored book, a spell the engine refuses",
     .bookStored = true,
     .overwrite = true,
     .fault = UniqueSchools,
     .cure = "DROP INDEX Other_Schools",
     .loaded = RefusedSpell,
     .addedBeforeFailure = 1},
    {.title = "new book, a spell the engine refuses",
     .bookStored = false,
     .overwrite = true,
     .fault = UniqueSchools,
     .cure = "DROP INDEX Other_Schools",
     .loaded = RefusedSpell,
     .addedBeforeFailure = 1},
};

class SpellbookUnit : public LibraryFixture, public ::testing::WithParamInterface<UnitCase> {
protected:
    // The list and the header of the book as stored.
    Rows Book() {
        Rows stored = Query("SELECT Caster, SpellName FROM Spellbook ORDER BY rowid");
        for (const QStringList& row : Query("SELECT * FROM SpellCasters ORDER BY rowid")) {
            stored.push_back(row);
        }
        return stored;
    }
    // Every row of the library; only the list's order is part of what it holds.
    Rows Contents() {
        Rows all;
        for (const char* sql : {"SELECT * FROM Spells ORDER BY Name, Lvl",
                                "SELECT * FROM SpellandSphere ORDER BY Name, Sphere",
                                "SELECT * FROM SpellCasters ORDER BY Spellbook",
                                "SELECT * FROM Spellbook ORDER BY rowid"}) {
            Rows table = Query(sql);
            all.push_back({QString::fromLatin1(sql)});
            all.insert(all.end(), table.begin(), table.end());
        }
        return all;
    }
    void Import(TW_Library& lib) {
        lib.ImportSpellbook(loadedFile.header, Checked(), true, true, GetParam().overwrite);
    }
};

TEST_P(SpellbookUnit, FailureLeavesTheStoredBookAsItWasAndARetryCompletesIt) {
    const UnitCase& c = GetParam();
    StoreSpell("Shared", "1", {"Abjuration"});
    if (c.bookStored) {
        Exec("INSERT INTO SpellCasters (Spellbook, Lvl) VALUES ('Grimoire', '5')");
        Exec("INSERT INTO Spellbook (Caster, SpellName) VALUES ('Grimoire', 'Old')");
        Exec("INSERT INTO Spellbook (Caster, SpellName) VALUES ('Grimoire', 'Shared')");
    }
    CloseDb();
    // The same library untouched by the fault, to import into once, whole.
    const QString original = Settings().path;
    const QString twin = InFolder("Twin.mdb");
    ASSERT_TRUE(QFile::copy(original, twin));
    Exec(c.fault);
    Load(c.loaded);
    SetSpellbookHeader({"Grimoire", "7", "Elf", "Mage"});
    const Rows before = Book();

    auto lib = Library();
    try {
        Import(*lib);
        FAIL() << "the import did not fail";
    } catch (const TW_Error& e) {
        EXPECT_EQ(e.Source(), "ImportSpellbook");
        EXPECT_TRUE(e.Description().contains("UNIQUE constraint failed"))
            << e.Description().toStdString();
        EXPECT_TRUE(e.Description().endsWith("The spellbook \"Grimoire\" was left as it was."))
            << e.Description().toStdString();
    }
    EXPECT_EQ(Book(), before);
    EXPECT_EQ(lib->LastImportCounts().added, c.addedBeforeFailure);
    EXPECT_EQ(Count("Spells"), 1 + c.addedBeforeFailure) << "each kept spell is whole";
    EXPECT_EQ(Query("PRAGMA integrity_check"), Rows{{"ok"}});

    Exec(c.cure);
    Import(*lib);
    const Rows retried = Contents();
    lib.reset();

    CloseDb();
    Settings().path = twin;
    Import(*Library());
    EXPECT_EQ(retried, Contents());
}

INSTANTIATE_TEST_SUITE_P(Faults, SpellbookUnit, ::testing::ValuesIn(UnitCases),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

}  // namespace

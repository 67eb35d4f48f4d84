// SPDX-License-Identifier: GPL-3.0-or-later
// A library that runs out of room part way through an import: the engine's
// page limit fails a write in the middle, a really full file system fails the
// commit. The spells kept stay whole, the spellbook is written whole or not at
// all, and the description says what was kept.
#include "LibraryFixture.h"
#include "OpenedConnections.h"
#include "SmallFileSystem.h"

#include <QFile>

#include "library/ImportTransaction.h"
#include "library/engine/LibraryFile.h"
#include "model/TW_Error.h"

namespace {

constexpr int SpellCount = 600;
const QString Book = QStringLiteral("Grimoire");

struct RoomCase {
    const char* title;
    bool spellbook;
    int pages;   // room left in the library
    int fewest;  // spells that must have fitted
    int most;
};

void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.title; }

class FullLibrary : public LibraryFixture, public ::testing::WithParamInterface<RoomCase> {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        std::vector<LoadedSpell> loaded;
        for (int i = 1; i <= SpellCount; ++i) {
            loaded.push_back(
                {Name(i), {QStringLiteral("Abjuration"), QStringLiteral("Alteration")}});
        }
        Load(loaded);
        // Rows of some size, so that the pages fill at a steady pace.
        for (const TW_SpellRef& spell : loadedFile.spells) {
            spell->Set_Spell_Description(QString(300, u'x'));
        }
        SetSpellbookHeader({Book, QStringLiteral("7")});
    }

    static QString Name(int i) { return QStringLiteral("Spell %1").arg(i); }

    void Import(TW_Library& lib) {
        if (GetParam().spellbook) {
            lib.ImportSpellbook(loadedFile.header, Checked(), true, true, true);
        } else {
            lib.ImportSpells(Checked());
        }
    }

    // The first n spells, each whole: its row and both school rows.
    void ExpectWhole(int n) {
        Rows spellRows;
        Rows schoolRows;
        for (int i = 1; i <= n; ++i) {
            spellRows.push_back({Name(i), QStringLiteral("1")});
            schoolRows.push_back({Name(i), QStringLiteral("Abjuration")});
            schoolRows.push_back({Name(i), QStringLiteral("Alteration")});
        }
        EXPECT_EQ(Spells(), spellRows);
        EXPECT_EQ(Schools(), schoolRows);
    }

    // The spellbook rows of each import that completed, oldest first.
    void ExpectListed(const std::vector<int>& imports) {
        Rows listed;
        for (const int n : imports) {
            for (int i = 1; GetParam().spellbook && i <= n; ++i) listed.push_back({Book, Name(i)});
        }
        EXPECT_EQ(Query(QStringLiteral("SELECT Caster, SpellName FROM Spellbook ORDER BY rowid")),
                  listed);
    }
};

TEST_P(FullLibrary, KeepsTheSpellsBeforeWholeAndSaysTheLibraryIsFull) {
    const RoomCase& c = GetParam();
    OpenedConnections opened;
    auto lib = Library();
    ASSERT_FALSE(lib->ConnectionFailure());
    const std::vector<sqlite3*> connections = opened.Take();
    ASSERT_EQ(connections.size(), 1u);
    OpenedConnections::LimitGrowth(connections[0], c.pages);

    try {
        Import(*lib);
        FAIL() << "the import did not run out of room";
    } catch (const TW_Error& e) {
        EXPECT_EQ(e.Number(), TW_Error::ObjectError);
        EXPECT_EQ(e.Source(), c.spellbook ? "ImportSpellbook" : "ImportSpells");
        EXPECT_TRUE(e.Description().contains(QStringLiteral("disk is full")))
            << e.Description().toStdString();
    }
    const int kept = lib->LastImportCounts().added;
    EXPECT_GE(kept, c.fewest);
    EXPECT_LE(kept, c.most);
    ExpectWhole(kept);
    ExpectListed({});
    EXPECT_EQ(Count(QStringLiteral("SpellCasters")), 0) << "the spellbook is one unit";
    EXPECT_EQ(Query(QStringLiteral("PRAGMA integrity_check")), Rows{{"ok"}});
    // The text index holds the spells kept, and no more.
    EXPECT_NO_THROW(Exec(QStringLiteral(
        "INSERT INTO \"TW_Spells_Text\"(\"TW_Spells_Text\") VALUES('integrity-check')")));
    EXPECT_EQ(Count(QStringLiteral("TW_Spells_TextLater")), 0);

    // With room again, the same library object imports the rest, and the
    // spellbook is listed once.
    OpenedConnections::LimitGrowth(connections[0], 100000);
    Import(*lib);
    EXPECT_EQ(lib->LastImportCounts().overwritten, kept);
    EXPECT_EQ(lib->LastImportCounts().added, SpellCount - kept);
    ExpectWhole(SpellCount);
    ExpectListed({SpellCount});
    EXPECT_EQ(Count(QStringLiteral("SpellCasters")), c.spellbook ? 1 : 0);
}

constexpr int Group = static_cast<int>(ImportTransaction::GroupSize);

INSTANTIATE_TEST_SUITE_P(
    Room, FullLibrary,
    ::testing::Values(RoomCase{"spells, full in the first group", false, 4, 1, Group - 1},
                      RoomCase{"spells, full after a group", false, 340, Group + 1, SpellCount - 1},
                      RoomCase{"spellbook, full after a group", true, 340, Group + 1,
                               SpellCount - 1}));

// A real file system with too little room: the engine holds the import's pages
// in its cache, so the failure comes when the commit writes them.
class RealFullDisk : public FullLibrary {};

TEST_P(RealFullDisk, KeepsTheLibraryWholeAndSaysWhatWasKept) {
    SmallFileSystem disk(InFolder(QStringLiteral("small")), 4 << 20);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Reason().toStdString();
    Settings().path = InFolder(QStringLiteral("small/Spells.mdb"));
    CloseDb();
    LibraryFile::Create(Settings(), {QStringLiteral("Abjuration")});
    Exec(QStringLiteral("INSERT INTO SpellCasters (Spellbook, Lvl) VALUES (?1, '5')"), {Book});
    Exec(QStringLiteral("INSERT INTO Spellbook (Caster, SpellName) VALUES (?1, 'Old')"), {Book});
    CloseDb();
    const QString filler = InFolder(QStringLiteral("small/filler"));
    ASSERT_TRUE(SmallFileSystem::Fill(filler, 16 << 10));

    auto lib = Library();
    ASSERT_FALSE(lib->ConnectionFailure());
    QString description;
    try {
        Import(*lib);
        FAIL() << "the import found room";
    } catch (const TW_Error& e) {
        description = e.Description();
    }
    EXPECT_TRUE(description.contains(QStringLiteral("disk is full"))) << description.toStdString();
    const int kept = lib->LastImportCounts().added;
    if (kept == 0) {
        EXPECT_TRUE(description.contains(QStringLiteral("Nothing of this import was kept")))
            << description.toStdString();
    }
    EXPECT_EQ(description.endsWith(QStringLiteral("was left as it was.")), GetParam().spellbook)
        << description.toStdString();
    EXPECT_EQ(Query(QStringLiteral("PRAGMA integrity_check")), Rows{{"ok"}});
    ExpectWhole(kept);
    EXPECT_EQ(Query(QStringLiteral("SELECT Caster, SpellName FROM Spellbook")),
              Rows({{Book, QStringLiteral("Old")}}));
    EXPECT_EQ(Query(QStringLiteral("SELECT Spellbook, Lvl FROM SpellCasters")),
              Rows({{Book, QStringLiteral("5")}}));
    CloseDb();

    // With room again the same file imported once more completes the library.
    ASSERT_TRUE(QFile::remove(filler));
    Import(*lib);
    EXPECT_EQ(lib->LastImportCounts().added + lib->LastImportCounts().overwritten, SpellCount);
    ExpectWhole(SpellCount);
    EXPECT_EQ(Count(QStringLiteral("Spellbook")), GetParam().spellbook ? SpellCount : 1);
    EXPECT_EQ(Query(QStringLiteral("PRAGMA integrity_check")), Rows{{"ok"}});
    CloseDb();
}

INSTANTIATE_TEST_SUITE_P(Disk, RealFullDisk,
                         ::testing::Values(RoomCase{"spells", false, 0, 0, 0},
                                           RoomCase{"spellbook", true, 0, 0, 0}));

}  // namespace

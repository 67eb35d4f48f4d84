// A library that runs out of room part way through an import: the engine's
// page limit stands in for a full disk. The spells before the failure stay
// whole, the failing one leaves nothing, and the description says so.
#include "LibraryFixture.h"
#include "OpenedConnections.h"

#include "app/Declarations.h"
#include "library/ImportTransaction.h"
#include "model/TW_Error.h"

using namespace Declarations;

namespace {

using Rows = std::vector<QStringList>;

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
                {name(i), {QStringLiteral("Abjuration"), QStringLiteral("Alteration")}});
        }
        load(loaded);
        // Rows of some size, so that the pages fill at a steady pace.
        for (const TW_SpellRef& spell : *Spell_Collection) {
            spell->Set_Spell_Description(QString(300, u'x'));
        }
        setSpellbookHeader({Book, QStringLiteral("7")});
    }

    static QString name(int i) { return QStringLiteral("Spell %1").arg(i); }

    void import(TW_Library& lib) {
        if (GetParam().spellbook) {
            lib.ImportSpellbook(list, true, true, true);
        } else {
            lib.ImportSpells(list);
        }
    }

    // The first n spells, each whole: its row and both school rows.
    void expectWhole(int n) {
        Rows spellRows;
        Rows schoolRows;
        for (int i = 1; i <= n; ++i) {
            spellRows.push_back({name(i), QStringLiteral("1")});
            schoolRows.push_back({name(i), QStringLiteral("Abjuration")});
            schoolRows.push_back({name(i), QStringLiteral("Alteration")});
        }
        EXPECT_EQ(spells(), spellRows);
        EXPECT_EQ(schools(), schoolRows);
    }

    // The spellbook rows of each import, oldest first: a spellbook import lists
    // every spell it keeps.
    void expectListed(const std::vector<int>& imports) {
        Rows listed;
        for (const int n : imports) {
            for (int i = 1; GetParam().spellbook && i <= n; ++i) listed.push_back({Book, name(i)});
        }
        EXPECT_EQ(rows(QStringLiteral("SELECT Caster, SpellName FROM Spellbook ORDER BY rowid")),
                  listed);
    }
};

TEST_P(FullLibrary, KeepsTheSpellsBeforeWholeAndSaysTheLibraryIsFull) {
    const RoomCase& c = GetParam();
    OpenedConnections opened;
    auto lib = library();
    ASSERT_FALSE(lib->ConnectionFailure());
    const std::vector<sqlite3*> connections = opened.Take();
    ASSERT_EQ(connections.size(), 1u);
    OpenedConnections::LimitGrowth(connections[0], c.pages);

    try {
        import(*lib);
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
    expectWhole(kept);
    expectListed({kept});
    EXPECT_EQ(count(QStringLiteral("SpellCasters")), 0) << "the header is written last";
    EXPECT_EQ(rows(QStringLiteral("PRAGMA integrity_check")), Rows{{"ok"}});

    // With room again, the same library object imports the rest. Without its
    // header the spellbook is new to the library, so its list is written anew.
    OpenedConnections::LimitGrowth(connections[0], 100000);
    import(*lib);
    EXPECT_EQ(lib->LastImportCounts().overwritten, kept);
    EXPECT_EQ(lib->LastImportCounts().added, SpellCount - kept);
    expectWhole(SpellCount);
    expectListed({kept, SpellCount});
    EXPECT_EQ(count(QStringLiteral("SpellCasters")), c.spellbook ? 1 : 0);
}

constexpr int Group = static_cast<int>(ImportTransaction::GroupSize);

INSTANTIATE_TEST_SUITE_P(
    Room, FullLibrary,
    ::testing::Values(RoomCase{"spells, full in the first group", false, 4, 1, Group - 1},
                      RoomCase{"spells, full after a group", false, 200, Group + 1, SpellCount - 1},
                      RoomCase{"spellbook, full after a group", true, 200, Group + 1,
                               SpellCount - 1}));

}  // namespace

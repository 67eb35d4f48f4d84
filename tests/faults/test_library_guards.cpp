// SPDX-License-Identifier: GPL-3.0-or-later
// What a library file must not do to its user: be readable by others, or run
// code that whoever made the file stored in it.
#include "LibraryFixture.h"

#include "library/engine/LibraryFile.h"
#include "model/TW_Error.h"
#include "model/TW_Spell.h"

#include <QFile>

#include <sys/stat.h>

namespace {

// Stats the path and keeps only the permission bits (07777 drops the file type). If stat fails,
// the zeroed struct makes it return 0 and the test records a failure naming the path.
mode_t modeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

// Restores the process's umask however the test ends.
class Umask {
public:
    // umask returns the mask it replaces, so the old one is kept here and put back by the
    // destructor. Copying is deleted so that it is put back only once.
    explicit Umask(mode_t mask) : m_before(umask(mask)) {}
    ~Umask() { umask(m_before); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_before;
};

// The folder's mode is taken first so the end can check that creating libraries inside it left it
// unchanged.
TEST_F(LibraryFixture, ANewLibraryAndTheFoldersMadeForItArePrivateWhateverTheUmask) {
    const mode_t parent = modeOf(Folder());
    // Under mask 022 a file made with mode 0666 would come out 0644, so the 0600 and 0700
    // expectations below hold only if the modes come out the same under every mask, from none to
    // 0277.
    for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(077), mode_t(0277)}) {
        SCOPED_TRACE(mask);
        // arg prints the mask in decimal, so 022 gives "data-18". Each pass gets a fresh folder,
        // and Create has to make both it and tw-viewer.
        const QString top = InFolder(QStringLiteral("data-%1").arg(mask));
        LibrarySettings fresh = Settings();
        fresh.path = top + QStringLiteral("/tw-viewer/Spells.mdb");
        {
            // The inner block puts the mask back before the modes are read and before the next
            // pass.
            Umask umask(mask);
            LibraryFile::Create(fresh, {QStringLiteral("Abjuration")});
        }
        EXPECT_EQ(modeOf(fresh.path), mode_t(0600));
        EXPECT_EQ(modeOf(top + QStringLiteral("/tw-viewer")), mode_t(0700));
        EXPECT_EQ(modeOf(top), mode_t(0700));
    }
    EXPECT_EQ(modeOf(Folder()), parent) << "a folder that was there is left as it was";
}

struct StoredCodeCase {
    const char* title;
    QString code;
    bool spellbook;
    // An empty name means the import must go through. Otherwise the error must name the trigger
    // and what it is on.
    QString named;  // empty: the import runs
};

void PrintTo(const StoredCodeCase& c, std::ostream* os) { *os << c.title; }

const StoredCodeCase StoredCodeCases[] = {
    {.title = "a trigger on the spells a spell import writes",
     .code = "CREATE TRIGGER Spy AFTER INSERT ON Spells BEGIN"
             " INSERT INTO [Sphere Names] VALUES (new.Name); END",
     .spellbook = false,
     .named = "\"Spy\" on \"Spells\""},
    {.title = "a trigger on the list a spellbook import replaces",
     .code = "CREATE TRIGGER Keep BEFORE DELETE ON Spellbook BEGIN"
             " SELECT RAISE(IGNORE); END",
     .spellbook = true,
     .named = "\"Keep\" on \"Spellbook\""},
    {.title = "a view written through by a trigger",
     .code = "CREATE VIEW Shadow AS SELECT Name FROM Spells;"
             "CREATE TRIGGER Through INSTEAD OF INSERT ON Shadow BEGIN"
             " INSERT INTO [Sphere Names] VALUES (new.Name); END",
     .spellbook = true,
     .named = "\"Through\" on \"Shadow\""},
    {.title = "other tools' indexes and views are fine",
     .code = "CREATE INDEX Other ON Spells (Lvl);"
             "CREATE VIEW Levels AS SELECT Name, Lvl FROM Spells",
     .spellbook = true,
     .named = {}},
};

class StoredCode : public LibraryFixture, public ::testing::WithParamInterface<StoredCodeCase> {};

// The union tags each row with its table, so the before and after snapshots tell a spell name
// apart from the same text in the book's list or in the sphere names.
TEST_P(StoredCode, IsNeverRunTheLibraryRefusesToBeWritten) {
    const StoredCodeCase& c = GetParam();
    StoreSpell(QStringLiteral("Stored"), QStringLiteral("1"));
    Exec(QStringLiteral("INSERT INTO Spellbook VALUES ('Grimoire', 'Stored')"));
    Exec(QStringLiteral("INSERT INTO SpellCasters (Spellbook) VALUES ('Grimoire')"));
    // The stored code goes straight through the raw connection, as another tool would run it.
    Db().Exec(c.code.toUtf8().constData());
    Load({{QStringLiteral("Fresh"), {QStringLiteral("Abjuration")}}});
    SetSpellbookHeader({QStringLiteral("Grimoire")});
    const Rows before = Query(
        QStringLiteral("SELECT 'S', Name FROM Spells UNION ALL SELECT 'B', SpellName FROM Spellbook"
                       " UNION ALL SELECT 'N', Sphere_Name FROM [Sphere Names]"));

    auto lib = Library();
    ASSERT_FALSE(lib->ConnectionFailure()) << "reading the library is harmless";
    EXPECT_EQ(lib->Fetch_Schools_List().size(), 2);
    try {
        if (c.spellbook) {
            lib->ImportSpellbook(loadedFile.header, Checked(), true, true, true);
        } else {
            lib->ImportSpells(Checked());
        }
        EXPECT_TRUE(c.named.isEmpty()) << "the import ran";
        // Two spells: the stored one and the imported one.
        EXPECT_EQ(Count(QStringLiteral("Spells")), 2);
    } catch (const TW_Error& e) {
        ASSERT_FALSE(c.named.isEmpty()) << e.Description().toStdString();
        EXPECT_TRUE(e.Description().contains(c.named)) << e.Description().toStdString();
        EXPECT_TRUE(e.Description().contains(QStringLiteral("Nothing was written")))
            << e.Description().toStdString();
        // The snapshot must be unchanged, so no trigger wrote into the sphere names and nothing
        // was deleted from the list.
        EXPECT_EQ(Query(QStringLiteral(
                      "SELECT 'S', Name FROM Spells UNION ALL SELECT 'B', SpellName FROM "
                      "Spellbook UNION ALL SELECT 'N', Sphere_Name FROM [Sphere Names]")),
                  before);
        // A spell added on its own is refused the same way.
        TW_Spell spell;
        spell.Set_Spell_Name(QStringLiteral("Alone"));
        EXPECT_THROW(lib->Add_New_Spell(spell), TW_Error);
        // Only the spell stored at the start is left.
        EXPECT_EQ(Count(QStringLiteral("Spells")), 1);
    }
}

// The titles hold spaces, which gtest does not allow in test names, so each case is named by its
// index instead.
INSTANTIATE_TEST_SUITE_P(Schemas, StoredCode, ::testing::ValuesIn(StoredCodeCases),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The window's Import under library faults: another writer, a full library, a
// damaged library or a wrong password met when the window was made. Each ends
// with the description in one message box, an empty status panel, both
// pointers at the default, the rest of the window as it was, and, for a library
// that could not be opened, the file untouched.
#include "OpenedConnections.h"
#include "SpellbookWriter.h"
#include "WindowFixture.h"

#include "library/engine/DbConnection.h"
#include "library/engine/DbTransaction.h"
#include "library/engine/LibraryFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class WindowFaults : public WindowFixture {
protected:
    // A person's moves before the import: another row, one row unchecked, and
    // an edited spellbook level when the panel shows. Returns the messages
    // they brought.
    QStringList Prepare() {
        ClickRow(2);
        ClickCheckBox(3);
        if (Control<QWidget>("fra_Spellbook")->isVisible()) TypeInto("txt_Level", "9");
        return TakeMessages();
    }

    // What the window shows apart from the second status panel.
    QStringList Shown() const {
        QStringList checks;
        for (int i = 1; i <= List().Count(); ++i) checks.append(List().Checked(i) ? "x" : "-");
        return {Caption(),
                Panel(1),
                RowTexts().join(u'|'),
                checks.join(QString()),
                BoxText("txt_Range"),
                SelectedSchools().join(u'|'),
                BoxText("txt_SB"),
                BoxText("txt_Level")};
    }

    // Import fails with one message holding the description and leaves the
    // window as the failure handling of the command says.
    void ExpectImportFails(const QString& described) {
        const QStringList before = Shown();
        ClickToolbar("Import");
        const QStringList messages = TakeMessages();
        ASSERT_EQ(messages.size(), 1) << messages.join(u';').toStdString();
        EXPECT_TRUE(messages.first().contains(described)) << messages.first().toStdString();
        EXPECT_EQ(messages.first(), messages.first().trimmed());
        EXPECT_EQ(Panel(2), QString());
        EXPECT_TRUE(PointersAtDefault(*window));
        EXPECT_EQ(Shown(), before);
    }
};

TEST_F(WindowFaults, AnotherWriterMakesTheImportWaitThenFailWithNothingWritten) {
    StartWindow(Example("Maelle.sbok"));
    EXPECT_TRUE(Prepare().isEmpty());
    {
        const std::unique_ptr<DbConnection> other = LibraryFile::Open(library->Settings());
        DbTransaction writing(*other);
        ExpectImportFails(QStringLiteral("in use by another program"));
    }
    EXPECT_EQ(library->Column("Select count(*) from Spells"), QStringList{"0"});
    EXPECT_EQ(library->Column("Select count(*) from Spellbook"), QStringList{"0"});
    EXPECT_EQ(library->Column("Select count(*) from SpellCasters"), QStringList{"0"});

    // Once the other program is done the same import goes through, with the
    // level typed before the failure.
    ClickToolbar("Import");
    EXPECT_TRUE(TakeMessages().isEmpty());
    EXPECT_EQ(Panel(2), QStringLiteral("Spellbook Imported"));
    EXPECT_EQ(library->Column("Select Lvl from SpellCasters"), QStringList{"9"});
}

class FullWindowLibrary : public WindowFaults, public ::testing::WithParamInterface<const char*> {};

TEST_P(FullWindowLibrary, ImportFailsKeepingTheSpellsBefore) {
    constexpr int Count = 60;
    QTemporaryDir files;
    const QString file = files.filePath(QString::fromLatin1(GetParam()));
    const SpellbookWriter::Version version{"3", "Abjuration~~Alteration", 300};
    if (file.endsWith(QStringLiteral(".sbok"))) {
        SpellbookWriter::WriteSpellbook(file, "Grimoire", "7", Count, version);
    } else {
        SpellbookWriter::WriteSpells(file, Count, version);
    }
    OpenedConnections opened;
    StartWindow(file);
    // The window's library connects first, as the window loads; the row marks
    // read on a connection of their own, once the file is shown.
    const std::vector<sqlite3*> connections = opened.Take();
    ASSERT_GE(connections.size(), 1u) << "the window's library";
    ASSERT_LE(connections.size(), 2u) << "the window's library and its row marks' reader";
    OpenedConnections::LimitGrowth(connections[0], 8);
    EXPECT_TRUE(Prepare().isEmpty());

    ExpectImportFails(QStringLiteral("disk is full"));
    // The checked spells before the one that did not fit, in order.
    const QStringList kept = library->Column("Select Name from Spells Order by rowid");
    QStringList checked;
    for (int i = 1; i <= Count; ++i) {
        if (i != 3) checked.append(SpellbookWriter::Name(i));
    }
    EXPECT_FALSE(kept.isEmpty());
    EXPECT_LT(kept.size(), checked.size());
    EXPECT_EQ(kept, checked.mid(0, kept.size()));
    EXPECT_EQ(library->Column("Select count(*) from SpellCasters"), QStringList{"0"});
}

INSTANTIATE_TEST_SUITE_P(Files, FullWindowLibrary, ::testing::Values("Many.spel", "Many.sbok"));

enum class Damage { WrongPassword, JetHeader, CutShort, RandomBytes };

struct DamageCase {
    const char* title;
    Damage damage;
    const char* described;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.title; }

class UnusableWindowLibrary : public WindowFaults,
                              public ::testing::WithParamInterface<DamageCase> {
protected:
    void Damage(Damage damage) {
        const QString path = library->Settings().path;
        switch (damage) {
            case Damage::WrongPassword: {
                LibrarySettings other = library->Settings();
                other.password = QUuid::createUuid().toString();
                QFile::remove(path);
                LibraryFile::Create(other, LibraryFile::StandardSchools());
                break;
            }
            case Damage::JetHeader: {
                QByteArray bytes(4096, '\0');
                bytes.replace(0, 4, QByteArray("\x00\x01\x00\x00", 4));
                bytes.replace(4, 15, "Standard Jet DB");
                writeAll(path, bytes);
                break;
            }
            case Damage::CutShort: {
                const QByteArray bytes = readAll(path);
                writeAll(path, bytes.left(bytes.size() / 2));
                break;
            }
            case Damage::RandomBytes: {
                QByteArray bytes(8192, '\0');
                QRandomGenerator random(4);
                for (char& byte : bytes) byte = static_cast<char>(random.bounded(256));
                writeAll(path, bytes);
                break;
            }
        }
    }
};

TEST_P(UnusableWindowLibrary, IsDescribedAtLoadAndAtImportAndLeftUntouched) {
    const DamageCase& c = GetParam();
    Damage(c.damage);
    const QString path = library->Settings().path;
    const QByteArray before = readAll(path);

    // The load reports the library; the file is opened afterwards.
    StartWindow();
    const QStringList atLoad = TakeMessages();
    ASSERT_FALSE(atLoad.isEmpty());
    EXPECT_TRUE(atLoad.first().contains(QString::fromLatin1(c.described)))
        << atLoad.first().toStdString();
    EXPECT_FALSE(atLoad.first().contains(library->Settings().password));
    for (const QString& message : atLoad) EXPECT_EQ(message, atLoad.first());
    Open(Example("Arcane.spel"));
    ASSERT_EQ(List().Count(), 5);
    // Without pick lists the details panel cannot show the rows; the messages
    // saying so are not the library's.
    Prepare();
    ExpectImportFails(atLoad.first());
    window.reset();
    EXPECT_TRUE(readAll(path) == before) << "the library file was changed";
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, UnusableWindowLibrary,
    ::testing::Values(DamageCase{"wrong password", Damage::WrongPassword, "password does not fit"},
                      DamageCase{"Access header", Damage::JetHeader, "Microsoft Access database"},
                      DamageCase{"cut short", Damage::CutShort, "is damaged"},
                      DamageCase{"random bytes", Damage::RandomBytes, "not a spell library"}));

}  // namespace

namespace {

// A page the window's import never reads damaged: the import meets it before
// it writes, says so with the way to check the library, and keeps nothing.
TEST_F(WindowFaults, ImportIntoALibraryDamagedWhereItDoesNotReadKeepsNothing) {
    const QString path = library->Settings().path;
    const int page = library->Query(QStringLiteral("PRAGMA page_size"))[0][0].toInt();
    const int root = library
                         ->Query(QStringLiteral("SELECT rootpage FROM sqlite_master "
                                                "WHERE name = 'Spellbook'"))[0][0]
                         .toInt();
    library->CloseDb();
    QByteArray bytes = readAll(path);
    bytes.replace(qsizetype(root - 1) * page + 100, 200, QByteArray(200, '\xAA'));
    writeAll(path, bytes);

    StartWindow();
    ASSERT_EQ(TakeMessages(), QStringList());
    Open(Example("Arcane.spel"));
    Prepare();
    ExpectImportFails(QStringLiteral(
        "The spell library is damaged (database disk image is malformed). Nothing "
        "of this import was kept. Run \"tw-library verify\" on the library to see what is "
        "damaged, and restore it from a copy (a server's library from its pg_dump)."));
    window.reset();
    EXPECT_TRUE(readAll(path) == bytes) << "the library file was changed";
}

}  // namespace

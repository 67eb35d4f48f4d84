// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged libraries that the opening checks of tests/library do not make: a
// real library cut short at different points, and one with random bytes over a
// page. Each gets one clear description, from the opening or from the first
// import, and the file stays byte for byte as it was.
#include "LibraryFixture.h"

#include "model/TW_Error.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

enum class Damage { CutInFirstPage, CutToWholePages, CutInLastPage, RandomPage };

struct DamageCase {
    const char* title;
    Damage damage;
    bool atOpening;         // the opening finds it; otherwise the import does
    const char* described;  // a part of the description
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.title; }

class DamagedLibrary : public LibraryFixture, public ::testing::WithParamInterface<DamageCase> {
protected:
    // A library of some pages, damaged.
    QByteArray DamagedBytes(Damage damage) {
        std::vector<LoadedSpell> loaded;
        for (int i = 1; i <= 300; ++i) {
            loaded.push_back({QStringLiteral("Spell %1").arg(i), {QStringLiteral("Abjuration")}});
        }
        Load(loaded);
        Library()->ImportSpells(Checked());
        const int page = Query(QStringLiteral("PRAGMA page_size"))[0][0].toInt();
        // The first page of the spells' lookup index: every import reads it.
        const int looked =
            Query(QStringLiteral("SELECT rootpage FROM sqlite_master"
                                 " WHERE name = 'TW_Spells_Name'"))[0][0]
                .toInt();
        CloseDb();

        QByteArray bytes = readAll(Settings().path);
        const int pages = static_cast<int>(bytes.size() / page);
        EXPECT_GT(pages, 8);
        switch (damage) {
            case Damage::CutInFirstPage:
                bytes.truncate(page / 2);
                break;
            case Damage::CutToWholePages:
                bytes.truncate(pages / 2 * page);
                break;
            case Damage::CutInLastPage:
                bytes.chop(100);
                break;
            case Damage::RandomPage: {
                QRandomGenerator random(6);
                EXPECT_GT(looked, 1);
                for (int i = (looked - 1) * page; i < looked * page; ++i) {
                    bytes[i] = static_cast<char>(random.bounded(256));
                }
                break;
            }
        }
        QFile file(Settings().path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return bytes;
    }
};

TEST_P(DamagedLibrary, IsDescribedOnceAndLeftByteForByte) {
    const DamageCase& c = GetParam();
    const QByteArray damaged = DamagedBytes(c.damage);
    Load({{QStringLiteral("New Spell"), {QStringLiteral("Alteration")}},
          {QStringLiteral("Spell 3"), {QStringLiteral("Alteration")}}});

    auto lib = Library();
    EXPECT_EQ(lib->ConnectionFailure().has_value(), c.atOpening);
    QString description;
    try {
        lib->ImportSpells(Checked());
        FAIL() << "the import went through";
    } catch (const TW_Error& e) {
        EXPECT_EQ(e.Source(), QStringLiteral("ImportSpells"));
        description = e.Description();
    }
    EXPECT_TRUE(description.contains(QString::fromUtf8(c.described))) << description.toStdString();
    if (c.atOpening) {
        EXPECT_EQ(description, lib->ConnectionFailure()->Description());
        EXPECT_TRUE(description.contains(Settings().path)) << description.toStdString();
    }
    EXPECT_FALSE(description.contains(Settings().password));
    lib.reset();

    EXPECT_TRUE(readAll(Settings().path) == damaged) << "the file was changed";
    EXPECT_FALSE(QFileInfo::exists(Settings().path + QStringLiteral("-journal")));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedLibrary,
    ::testing::Values(
        DamageCase{"cut inside its first page", Damage::CutInFirstPage, true, "cannot be read"},
        DamageCase{"cut to whole pages", Damage::CutToWholePages, true, "is damaged"},
        DamageCase{"cut inside its last page", Damage::CutInLastPage, true, "is damaged"},
        DamageCase{"random bytes over a page the import reads", Damage::RandomPage, false,
                   "The spell library is damaged"}));

}  // namespace

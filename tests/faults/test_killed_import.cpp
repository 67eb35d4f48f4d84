// SPDX-License-Identifier: GPL-3.0-or-later
// tw-library import killed with SIGKILL part way, before and after the first of
// its pages reached the library file: the library opens, passes the engine's
// integrity check, and holds every spell whole or not at all.
#include "SpellbookWriter.h"

#include "library/LibrarySettings.h"
#include "library/engine/DbConnection.h"
#include "library/engine/DbStatement.h"
#include "library/engine/LibraryFile.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QByteArray Book = "Grimoire";
constexpr int OldCount = 300;
constexpr int NewCount = 20000;
// The old import's spells, and the killed one's. Descriptions long enough that
// the import outgrows the engine's page cache and writes pages before its end.
const SpellbookWriter::Version Old{"1", "Abjuration", 100};
const SpellbookWriter::Version New{"2", "Alteration~~Divination", 1200};

struct KillPoint {
    const char* title;
    // True once the running import has come far enough to be killed.
    std::function<bool(const QFileInfo& library, const QFileInfo& journal, qint64 startSize)>
        reached;
    bool pagesWritten;  // the library file had grown when it was killed
};

void PrintTo(const KillPoint& k, std::ostream* os) { *os << k.title; }

class KilledImport : public ::testing::TestWithParam<KillPoint> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings.path = dir.filePath(QStringLiteral("Spells.mdb"));
        settings.password = QUuid::createUuid().toString(QUuid::WithoutBraces);
        LibraryFile::Create(settings, LibraryFile::StandardSchools());
    }

    void StartImport(QProcess& p, const QString& file) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TW_LIBRARY_PASSWORD"), settings.password);
        env.remove(QStringLiteral("TW_LIBRARY"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TW_BIN_DIR "/tw-library"),
                {QStringLiteral("--library"), settings.path, QStringLiteral("import"), file});
        ASSERT_TRUE(p.waitForStarted());
    }

    void Import(const QString& file) {
        QProcess p;
        StartImport(p, file);
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    std::vector<QStringList> Query(DbConnection& db, const QString& sql) {
        const std::unique_ptr<DbStatement> statement = db.Prepare(sql);
        std::vector<QStringList> result;
        while (statement->Step()) {
            QStringList row;
            for (int c = 0; c < statement->ColumnCount(); ++c) row.append(statement->ColumnText(c));
            result.push_back(row);
        }
        return result;
    }

    QTemporaryDir dir;
    LibrarySettings settings;
};

// What is wrong with each spell: present, it has one row of the old or the new
// import, that import's schools, and one row in the book's list; absent, it has
// no rows at all. Only the spells of the two files are there.
QStringList problemsWithSpells(const std::vector<QStringList>& spells,
                               const std::vector<QStringList>& schools,
                               const std::vector<QStringList>& listed) {
    QHash<QString, QStringList> levels;
    QHash<QString, QStringList> spheres;
    QHash<QString, int> listings;
    for (const QStringList& r : spells) levels[r[0]].append(r[1]);
    for (const QStringList& r : schools) spheres[r[0]].append(r[1]);
    for (const QStringList& r : listed) {
        if (r[0] == QString::fromLatin1(Book)) ++listings[r[1]];
    }
    QStringList problems;
    int known = 0;
    for (int i = 1; i <= NewCount; ++i) {
        const QString name = SpellbookWriter::Name(i);
        const QStringList level = levels.value(name);
        QString problem;
        if (level.isEmpty()) {
            if (spheres.contains(name) || listings.contains(name)) problem = "absent, yet has rows";
        } else {
            ++known;
            const bool isOld = level == QStringList{"1"} && i <= OldCount;
            const bool isNew = level == QStringList{"2"};
            const QByteArray expected = isOld ? Old.schools : New.schools;
            if (!isOld && !isNew) {
                problem = "levels " + level.join(u',');
            } else if (spheres.value(name).join(QStringLiteral("~~")).toLatin1() != expected) {
                problem = "schools " + spheres.value(name).join(u',');
            } else if (listings.value(name) != 1) {
                problem = QStringLiteral("listed %1 times").arg(listings.value(name));
            }
        }
        if (!problem.isEmpty()) problems.append(name + ": " + problem);
    }
    if (known != static_cast<int>(levels.size())) problems.append("rows of other spells");
    return problems;
}

TEST_P(KilledImport, LeavesEverySpellWholeOrAbsent) {
    const KillPoint& point = GetParam();
    const QString oldFile = dir.filePath(QStringLiteral("Old.sbok"));
    const QString newFile = dir.filePath(QStringLiteral("New.sbok"));
    SpellbookWriter::WriteSpellbook(oldFile, Book, "7", OldCount, Old);
    SpellbookWriter::WriteSpellbook(newFile, Book, "12", NewCount, New);
    Import(oldFile);

    const QFileInfo library(settings.path);
    const QFileInfo journal(settings.path + QStringLiteral("-journal"));
    const qint64 startSize = library.size();
    QProcess p;
    StartImport(p, newFile);
    QElapsedTimer waited;
    waited.start();
    bool reached = false;
    while (p.state() == QProcess::Running && waited.elapsed() < 120000) {
        QFileInfo nowLibrary(settings.path);
        QFileInfo nowJournal(journal.filePath());
        if (point.reached(nowLibrary, nowJournal, startSize)) {
            reached = true;
            p.kill();  // SIGKILL
            break;
        }
        QThread::msleep(2);
    }
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_TRUE(reached) << "the import ended before it could be killed: "
                         << p.readAllStandardError().toStdString();
    ASSERT_EQ(p.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(QFileInfo(settings.path).size() > startSize, point.pagesWritten);
    EXPECT_TRUE(QFileInfo::exists(journal.filePath())) << "a killed writer leaves its journal";

    // The first read of the library rolls the killed import back.
    std::unique_ptr<DbConnection> db = LibraryFile::Open(settings);
    EXPECT_EQ(Query(*db, QStringLiteral("PRAGMA integrity_check")),
              std::vector<QStringList>{{"ok"}});
    const auto spells = Query(*db, QStringLiteral("SELECT Name, Lvl FROM Spells ORDER BY rowid"));
    const QStringList problems = problemsWithSpells(
        spells,
        Query(*db, QStringLiteral("SELECT Name, Sphere FROM SpellandSphere ORDER BY rowid")),
        Query(*db, QStringLiteral("SELECT Caster, SpellName FROM Spellbook ORDER BY rowid")));
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << " spells are not whole, first "
                                    << problems.mid(0, 5).join(u';').toStdString();
    const auto header = Query(*db, QStringLiteral("SELECT Spellbook, Lvl FROM SpellCasters"));
    ASSERT_EQ(header.size(), 1u);
    if (header[0][1] == "12") {
        EXPECT_EQ(spells.size(), static_cast<std::size_t>(NewCount)) << "the header comes last";
    }
    db.reset();

    // Nothing of the killed program holds the library any more.
    Import(oldFile);
    EXPECT_FALSE(QFileInfo::exists(journal.filePath()));
}

INSTANTIATE_TEST_SUITE_P(
    Points, KilledImport,
    ::testing::Values(KillPoint{"as its journal appears",
                                [](const QFileInfo&, const QFileInfo& journal, qint64) {
                                    return journal.exists();
                                },
                                false},
                      KillPoint{"once pages reached the library",
                                [](const QFileInfo& library, const QFileInfo&, qint64 startSize) {
                                    return library.size() > startSize + (1 << 20);
                                },
                                true}));

}  // namespace

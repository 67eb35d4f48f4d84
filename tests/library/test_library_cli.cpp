// SPDX-License-Identifier: GPL-3.0-or-later
// tw-library create, import and schools, run as a user runs them.
#include "library/Database.h"
#include "library/LibrarySettings.h"
#include "library/engine/DbConnection.h"
#include "library/engine/DbStatement.h"
#include "library/engine/LibraryEngine.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

class LibraryCli : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        library = dir.filePath("Spells.mdb");
    }

    // Every run gets the test's own password through the environment, and its
    // output is kept to check that the password never shows.
    Outcome run(const QStringList& args, const QString& key = QString()) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TW_LIBRARY_PASSWORD", key.isNull() ? password : key);
        env.remove("TW_LIBRARY");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(TW_BIN_DIR "/tw-library"), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        Outcome r{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                  QString::fromUtf8(p.readAllStandardError())};
        transcript += r.out + r.err;
        return r;
    }
    Outcome withLibrary(QStringList args) { return run(QStringList{"--library", library} + args); }

    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    static QByteArray spellLine(const QByteArray& name, const QByteArray& level,
                                const QByteArray& schools) {
        return name + "||" + level +
               "||Common||||1||2||V||Touch||1 turn||One||Round(s)||1||None||" + "Text||Author||" +
               schools + "\r\n";
    }
    QString spellFile(const QString& name, const QList<QByteArray>& lines) {
        QByteArray bytes =
            "For Tomewright Use Only\r\n" + QByteArray::number(lines.size()) + "\r\n";
        for (const QByteArray& line : lines) bytes += line;
        return write(name, bytes);
    }
    QString spellbookFile(const QString& name, const QByteArray& book, const QByteArray& level,
                          const QList<QByteArray>& lines) {
        QByteArray bytes = "For Tomewright Use Only\r\n" + QByteArray::number(lines.size()) +
                           "\r\n" + book + "||" + level +
                           "||Elf||Mage||1||2||3||4||5||6||7||8||9\r\n";
        for (const QByteArray& line : lines) bytes += line;
        return write(name, bytes);
    }
    // Reads the library with the sqlcipher shell, keyed the ordinary way.
    QString shell(const QString& sql) {
        const QString program = QStandardPaths::findExecutable("sqlcipher");
        if (program.isEmpty()) return QString();
        QProcess p;
        p.start(program, {library});
        p.write("PRAGMA key = '" + password.toUtf8() + "';\n" + sql.toUtf8() + "\n");
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QTemporaryDir dir;
    QString library;
    QString password = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString transcript;
};

TEST_F(LibraryCli, CreateMakesALibraryOnceAndNeverTouchesAnExistingFile) {
    Outcome r = withLibrary({"create"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    Outcome schools = withLibrary({"schools"});
    EXPECT_EQ(schools.exitCode, 0);
    EXPECT_EQ(schools.out.split('\n', Qt::SkipEmptyParts).size(), 23);
    EXPECT_TRUE(schools.out.startsWith("Abjuration\nAll\nAlteration\nAnimal\n"))
        << schools.out.toStdString();

    QFile f(library);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    r = withLibrary({"create"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("already exists")) << r.err.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    // Any plain file is refused the same way.
    const QString notes = write("notes.txt", "keep me");
    r = run({"--library", notes, "create"});
    EXPECT_EQ(r.exitCode, 1);
    QFile n(notes);
    ASSERT_TRUE(n.open(QIODevice::ReadOnly));
    EXPECT_EQ(n.readAll(), "keep me");
    EXPECT_FALSE(transcript.contains(password));
}

TEST_F(LibraryCli, CreateTakesTheSchoolsOfAFile) {
    const QString names = write("schools.txt", "Zeal\r\n  Frost  \n\nÉther\n");
    // A relative --library is taken from the current folder; missing folders are made.
    EXPECT_EQ(run({"--library", "new/Mine.mdb", "create", "--schools", names}).exitCode, 0);
    library = dir.filePath("new/Mine.mdb");
    EXPECT_EQ(withLibrary({"schools"}).out, "Frost\nZeal\nÉther\n");
    EXPECT_EQ(run({"--library", dir.filePath("Other.mdb"), "create", "--schools", "missing.txt"})
                  .exitCode,
              1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Other.mdb")));
}

TEST_F(LibraryCli, ImportReportsEachFileAndFailsOnlyForTheBadOnes) {
    ASSERT_EQ(withLibrary({"create"}).exitCode, 0);
    const QString spells =
        spellFile("Arcane.spel", {spellLine("Ember Lattice", "3", "Alteration~~Abjuration"),
                                  spellLine("Gloom Ward", "2", "Illusion/Phantasm")});
    const QString shortFile = write(
        "Short.spel", "For Tomewright Use Only\r\n3\r\n" + spellLine("Never Stored", "1", ""));
    const QString wrongType = write("Notes.txt", "For Tomewright Use Only\r\n0\r\n");
    const QString book = spellbookFile(
        "Maelle.sbok", "  Grimoire  ", "7",
        {spellLine("Gloom Ward", "4", "Abjuration"), spellLine("Whisper", "1", "Divination")});

    Outcome r = withLibrary({"import", spells, shortFile, wrongType, book});
    EXPECT_EQ(r.exitCode, 1);
    const QStringList out = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(out.size(), 2) << r.out.toStdString();
    EXPECT_EQ(out[0], spells + ": 2 spells added, 0 overwritten, 0 left alone");
    EXPECT_EQ(out[1],
              book + ": 1 spells added, 1 overwritten, 0 left alone (spellbook \"Grimoire\")");
    EXPECT_TRUE(r.err.contains(shortFile + ": ")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(wrongType + ": A file of an invalid type")) << r.err.toStdString();

    // The options switch the spellbook import's defaults off.
    r = withLibrary(
        {"import", "--no-overwrite", "--no-replace-list", "--no-replace-details", book});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out,
              book + ": 0 spells added, 0 overwritten, 2 left alone (spellbook \"Grimoire\")\n");

    if (QStandardPaths::findExecutable("sqlcipher").isEmpty()) GTEST_SKIP() << "no sqlcipher shell";
    EXPECT_EQ(shell("SELECT Name, Lvl FROM Spells ORDER BY rowid;"),
              "Ember Lattice|3\nGloom Ward|4\nWhisper|1\n");
    EXPECT_EQ(shell("SELECT * FROM Spellbook;"), "Grimoire|Gloom Ward\nGrimoire|Whisper\n");
    EXPECT_EQ(shell("SELECT Spellbook, Lvl, Ninth FROM SpellCasters;"), "Grimoire|7|9\n");
    EXPECT_EQ(shell("PRAGMA integrity_check;"), "ok\n");
    // The library's version is a header field the shell reads as any other.
    EXPECT_EQ(shell("PRAGMA user_version;"), "1\n");
    EXPECT_FALSE(transcript.contains(password));
}

TEST_F(LibraryCli, SpellFilesHonourNoOverwriteAndRefuseTheSpellbookOptions) {
    ASSERT_EQ(withLibrary({"create"}).exitCode, 0);
    const QString stored = spellFile("Stored.spel", {spellLine("Gloom Ward", "2", "Abjuration")});
    ASSERT_EQ(withLibrary({"import", stored}).exitCode, 0);
    const QString spells = spellFile(
        "Arcane.spel", {spellLine("gloom ward", "9", "Alteration"), spellLine("New", "1", "")});
    const QString book = spellbookFile("Maelle.sbok", "Grimoire", "7", {spellLine("B", "1", "")});

    Outcome r = withLibrary({"import", "--no-overwrite", spells});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, spells + ": 1 spells added, 0 overwritten, 1 left alone\n");

    // The spellbook options with any spell file: nothing is imported, not even
    // the spellbook named before it.
    for (const QStringList& args :
         {QStringList{"--no-replace-list", spells}, QStringList{"--no-replace-details", spells},
          QStringList{"--no-replace-list", book, spells}}) {
        r = withLibrary(QStringList{"import"} + args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("spellbook files only")) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    if (QStandardPaths::findExecutable("sqlcipher").isEmpty()) GTEST_SKIP() << "no sqlcipher shell";
    EXPECT_EQ(shell("SELECT Name, Lvl FROM Spells ORDER BY rowid;"), "Gloom Ward|2\nNew|1\n");
    EXPECT_EQ(shell("SELECT count(*) FROM SpellCasters;"), "0\n");
    // The plain shell writes the library too: it holds nothing the shell lacks.
    EXPECT_EQ(shell("INSERT INTO Spells (Name) VALUES ('By Hand');"
                    "SELECT count(*) FROM Spells WHERE Name = 'BY HAND' COLLATE NOCASE;"
                    "PRAGMA integrity_check;"),
              "1\nok\n");
}

TEST_F(LibraryCli, LibraryProblemsAreReportedWithoutThePassword) {
    Outcome r = withLibrary({"schools"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("tw-library create")) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(library));

    ASSERT_EQ(withLibrary({"create"}).exitCode, 0);
    const QString wrong = "wrong-" + password;
    const QString spells = spellFile("A.spel", {spellLine("Spell", "1", "")});
    for (const QStringList& args : {QStringList{"schools"}, QStringList{"import", spells}}) {
        r = run(QStringList{"--library", library} + args, wrong);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains("password does not fit")) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(wrong));
    }
    EXPECT_FALSE(transcript.contains(password));
}

TEST_F(LibraryCli, CopyPrintsOneSummaryAndRefusesATargetThatHoldsSpells) {
    ASSERT_EQ(withLibrary({"create"}).exitCode, 0);
    const QString book = spellbookFile(
        "B.sbok", "Grimoire", "7",
        {spellLine("Ward", "1", "Abjuration"), spellLine("Blight", "2", "Necromancy")});
    ASSERT_EQ(withLibrary({"import", book}).exitCode, 0);
    ASSERT_EQ(run({"--library", "Copy.mdb", "create"}).exitCode, 0);
    const QString copied = dir.filePath("Copy.mdb");

    // Relative paths start at the working folder, as --library's do.
    Outcome r = run({"copy", "--from", "Spells.mdb", "--to", "Copy.mdb"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("Copied 2 spells, 1 spellbooks and 23 schools from %1 to %2\n")
                         .arg(library, copied));
    const QString spells = run({"--library", copied, "spells", "--format", "json"}).out;
    EXPECT_EQ(spells, withLibrary({"spells", "--format", "json"}).out);
    EXPECT_TRUE(spells.contains("Blight")) << spells.toStdString();

    r = run({"copy", "--from", library, "--to", copied});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains("--merge")) << r.err.toStdString();
    EXPECT_EQ(run({"--library", copied, "spells", "--format", "json"}).out, spells);

    r = run({"copy", "--from", library, "--to", copied, "--merge"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("Copied 2 spells, 1 spellbooks and 0 schools from %1 to %2\n")
                         .arg(library, copied));
    EXPECT_EQ(run({"--library", copied, "spells", "--format", "json"}).out, spells);

    // A list row naming a spell the source lacks has no record to import.
    {
        const std::unique_ptr<DbConnection> db = LibraryEngine::Open({library, password});
        db->Exec("INSERT INTO Spellbook (Caster, SpellName) VALUES ('Grimoire', 'Lost')");
    }
    r = run({"copy", "--from", library, "--to", copied, "--merge"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.endsWith(QStringLiteral(" to %1; not imported, as %2 holds no such spell: 1 "
                                              "list row \"Grimoire\": \"Lost\"\n")
                                   .arg(copied, library)))
        << r.out.toStdString();
    EXPECT_FALSE(transcript.contains(password));
}

TEST_F(LibraryCli, OptionsBelongToTheirCommands) {
    for (const QStringList& args :
         {QStringList{"schools", "--no-overwrite"},
          QStringList{"import", "--schools", "x", "a.spel"}, QStringList{"create", "extra"},
          QStringList{"import"}, QStringList{"schools", "--merge"},
          QStringList{"import", "--from", "x", "a.spel"}, QStringList{"copy", "--from", "x"},
          QStringList{"copy", "--to", "x"}, QStringList{"copy", "--from", "x", "--to", "y", "z"}}) {
        const Outcome r = withLibrary(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
    }
}

}  // namespace

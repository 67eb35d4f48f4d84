// SPDX-License-Identifier: GPL-3.0-or-later
// tw-library create, import and schools, run as a user runs them.
#include "library/Database.h"
#include "library/LibrarySettings.h"
#include "library/engine/DbConnection.h"
#include "library/engine/DbStatement.h"
#include "library/engine/LibraryEngine.h"
#include "model/WorkProgress.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Kept as a QString so both run helpers can pass it to their environments; each run sets it to
// "0", so work that reports progress does so from its first step.
const QString QuietVariable = QString::fromLatin1(WorkProgress::QuietVariable);

// The result of one run of the tool. exitCode stays -1 when RunOnTerminal cannot open its
// pseudo-terminal or pipe, or when the child did not exit normally.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Each test gets a fresh temporary folder, a library path inside it, its own random password, and
// a transcript of everything each run printed, for the password checks.
class LibraryCli : public ::testing::Test {
protected:
    // The library path is only named here, not created: tests run "create" first, and
    // LibraryProblemsAreReportedWithoutThePassword relies on the file not existing.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        library = dir.filePath("Spells.mdb");
    }

    // Every run gets the test's own password through the environment, and its
    // output is kept to check that the password never shows.
    Outcome Run(const QStringList& args, const QString& key = QString()) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A null key means the fixture's password. An empty but non-null key is passed as it is,
        // so a caller can still send an empty password.
        env.insert("TW_LIBRARY_PASSWORD", key.isNull() ? password : key);
        // Keeps any TW_LIBRARY set in the shell that runs the tests away from the tool, so only
        // the arguments given here name a library.
        env.remove("TW_LIBRARY");
        // Long work reports from its first step: a pipe still sees none of it.
        env.insert(QuietVariable, "0");
        p.setProcessEnvironment(env);
        // Relative paths such as "new/Mine.mdb" or "Copy.mdb" resolve inside the temporary folder.
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(TW_BIN_DIR "/tw-library"), args);
        // If the run takes longer than 60 seconds, the expectation fails, but whatever output was
        // read is still returned and checked.
        EXPECT_TRUE(p.waitForFinished(60000));
        Outcome r{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                  QString::fromUtf8(p.readAllStandardError())};
        // Both streams go into the transcript, so a password printed on either one fails the final
        // checks.
        transcript += r.out + r.err;
        return r;
    }
    // Prepends the fixture's current library; a test may reassign library to point later calls at
    // another file.
    Outcome WithLibrary(QStringList args) { return Run(QStringList{"--library", library} + args); }

    // As run, with stderr on a pseudo-terminal that reports from the first
    // step; err is what the terminal received.
    Outcome RunOnTerminal(const QStringList& args) {
        // Builds the same environment as Run, plus a terminal type for the child.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TW_LIBRARY_PASSWORD", password);
        env.remove("TW_LIBRARY");
        env.insert(QuietVariable, "0");
        env.insert("TERM", "xterm");
        // strings owns the bytes and envp only points into them. Both must stay alive until
        // execve, and strings is not grown once envp is filled.
        std::vector<QByteArray> strings;
        for (const QString& entry : env.toStringList()) strings.push_back(entry.toLocal8Bit());
        std::vector<char*> envp;
        for (QByteArray& s : strings) envp.push_back(s.data());
        // execve needs a null pointer to end both the environment and the argument arrays.
        envp.push_back(nullptr);
        // argv[0] is the full path, because execve does not search PATH.
        std::vector<QByteArray> words{QByteArray(TW_BIN_DIR "/tw-library")};
        for (const QString& arg : args) words.push_back(arg.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        // Converted before fork, so the child makes only system calls between fork and execve.
        const QByteArray folder = dir.path().toLocal8Bit();

        int terminal = -1;
        int side = -1;
        int out[2];
        Outcome r;
        // terminal is the side the test reads; side becomes the child's stderr.
        if (openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0 || pipe(out) != 0) {
            ADD_FAILURE() << "no pseudo-terminal";
            return r;
        }
        const pid_t child = fork();
        if (child == 0) {
            // stdin comes from /dev/null, stdout goes to the pipe and stderr to the
            // pseudo-terminal. If any of these steps fails, the child exits with 127, which the
            // parent then sees as the exit code.
            const int none = open("/dev/null", O_RDONLY);
            if (none < 0 || dup2(none, 0) < 0 || dup2(out[1], 1) < 0 || dup2(side, 2) < 0 ||
                chdir(folder.constData()) != 0)
                _exit(127);
            // The child drops the reading end it inherited, so only the parent holds it.
            close(terminal);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        // The parent must close its copies of the writing ends. Otherwise the pipe would never
        // read end-of-file, and the terminal would never report its other side gone, so the loop
        // would wait until the timeout.
        close(side);
        close(out[1]);
        QByteArray outBytes;
        QByteArray errBytes;
        // Both streams are read together, so a child that fills one of them cannot block while the
        // test waits on the other.
        pollfd fds[2] = {{out[0], POLLIN, 0}, {terminal, POLLIN, 0}};
        while (fds[0].fd >= 0 || fds[1].fd >= 0) {
            // A timeout or a poll error ends the loop with whatever has been read so far.
            if (poll(fds, 2, 60000) <= 0) break;
            for (int i = 0; i < 2; ++i) {
                // A closed stream is marked -1, which poll ignores. A hang-up also sets revents,
                // so the next read returns 0 or an error and the stream is closed.
                if (fds[i].fd < 0 || fds[i].revents == 0) continue;
                char buffer[4096];
                // Index 0 is stdout and index 1 is the terminal, matching the order in fds.
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    (i == 0 ? outBytes : errBytes).append(buffer, n);
                } else {
                    close(fds[i].fd);  // a terminal whose other side is gone reads EIO
                    fds[i].fd = -1;
                }
            }
        }
        int status = 0;
        // Reaps the child after both streams have closed. A child killed by a signal reports -1.
        waitpid(child, &status, 0);
        r = {WIFEXITED(status) ? WEXITSTATUS(status) : -1, QString::fromUtf8(outBytes),
             QString::fromUtf8(errBytes)};
        transcript += r.out + r.err;
        return r;
    }

    // Returns the full path. The file is closed, and its bytes flushed, when f is destroyed at
    // return.
    QString Write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // Builds one record of "||"-separated fields ending in CRLF. Only the name, level and schools
    // vary. For example, ("Whisper", "1", "Divination") gives
    // "Whisper||1||Common||||1||2||V||Touch||1
    // turn||One||Round(s)||1||None||Text||Author||Divination\r\n". Several schools are joined with
    // "~~".
    static QByteArray SpellLine(const QByteArray& name, const QByteArray& level,
                                const QByteArray& schools) {
        return name + "||" + level +
               "||Common||||1||2||V||Touch||1 turn||One||Round(s)||1||None||" + "Text||Author||" +
               schools + "\r\n";
    }
    // The header is followed by a count taken from lines.size(). Short.spel writes its own count
    // of 3 with only one record, so its import fails.
    QString SpellFile(const QString& name, const QList<QByteArray>& lines) {
        QByteArray bytes =
            "For Tomewright Use Only\r\n" + QByteArray::number(lines.size()) + "\r\n";
        for (const QByteArray& line : lines) bytes += line;
        return Write(name, bytes);
    }
    // The book line follows the count and carries the book's name and level. The count covers only
    // the spell records, so a book with two spells writes "2".
    QString SpellbookFile(const QString& name, const QByteArray& book, const QByteArray& level,
                          const QList<QByteArray>& lines) {
        QByteArray bytes = "For Tomewright Use Only\r\n" + QByteArray::number(lines.size()) +
                           "\r\n" + book + "||" + level +
                           "||Elf||Mage||1||2||3||4||5||6||7||8||9\r\n";
        for (const QByteArray& line : lines) bytes += line;
        return Write(name, bytes);
    }
    // Reads the library with the sqlcipher shell, keyed the ordinary way.
    QString Shell(const QString& sql) {
        const QString program = QStandardPaths::findExecutable("sqlcipher");
        if (program.isEmpty()) return QString();
        QProcess p;
        p.start(program, {library});
        p.write("PRAGMA key = '" + password.toUtf8() + "';\n" + sql.toUtf8() + "\n");
        // Closing stdin lets the shell reach end of input and exit.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Removed with everything in it when the fixture is destroyed.
    QTemporaryDir dir;
    QString library;
    // A new UUID for each test. Tests derive a wrong key by prefixing it.
    QString password = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString transcript;
};

// A new library holds the default schools; a second create, or a create over any existing file,
// fails with exit code 1 and leaves the file's bytes as they were.
TEST_F(LibraryCli, CreateMakesALibraryOnceAndNeverTouchesAnExistingFile) {
    Outcome r = WithLibrary({"create"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    Outcome schools = WithLibrary({"schools"});
    EXPECT_EQ(schools.exitCode, 0);
    // SkipEmptyParts drops the empty piece after the final newline, so this counts school names
    // only.
    EXPECT_EQ(schools.out.split('\n', Qt::SkipEmptyParts).size(), 23);
    EXPECT_TRUE(schools.out.startsWith("Abjuration\nAll\nAlteration\nAnimal\n"))
        << schools.out.toStdString();

    // A snapshot of the bytes, compared after the refused create.
    QFile f(library);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    r = WithLibrary({"create"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("already exists")) << r.err.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    // Any plain file is refused the same way.
    const QString notes = Write("notes.txt", "keep me");
    r = Run({"--library", notes, "create"});
    EXPECT_EQ(r.exitCode, 1);
    QFile n(notes);
    ASSERT_TRUE(n.open(QIODevice::ReadOnly));
    EXPECT_EQ(n.readAll(), "keep me");
    EXPECT_FALSE(transcript.contains(password));
}

// The schools file mixes CRLF and LF line ends, padding and a blank line. The expected list shows
// names trimmed ("  Frost  " becomes "Frost"), the blank line dropped, and the sort placing
// "Éther" after "Zeal".
TEST_F(LibraryCli, CreateTakesTheSchoolsOfAFile) {
    const QString names = Write("schools.txt", "Zeal\r\n  Frost  \n\nÉther\n");
    // A relative --library is taken from the current folder; missing folders are made.
    EXPECT_EQ(Run({"--library", "new/Mine.mdb", "create", "--schools", names}).exitCode, 0);
    // Later WithLibrary calls now use the library just made.
    library = dir.filePath("new/Mine.mdb");
    EXPECT_EQ(WithLibrary({"schools"}).out, "Frost\nZeal\nÉther\n");
    // A missing schools file fails the create with exit code 1 before any library file is left
    // behind.
    EXPECT_EQ(Run({"--library", dir.filePath("Other.mdb"), "create", "--schools", "missing.txt"})
                  .exitCode,
              1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Other.mdb")));
}

TEST_F(LibraryCli, ImportReportsEachFileAndFailsOnlyForTheBadOnes) {
    ASSERT_EQ(WithLibrary({"create"}).exitCode, 0);
    const QString spells =
        SpellFile("Arcane.spel", {SpellLine("Ember Lattice", "3", "Alteration~~Abjuration"),
                                  SpellLine("Gloom Ward", "2", "Illusion/Phantasm")});
    const QString shortFile = Write(
        "Short.spel", "For Tomewright Use Only\r\n3\r\n" + SpellLine("Never Stored", "1", ""));
    const QString wrongType = Write("Notes.txt", "For Tomewright Use Only\r\n0\r\n");
    const QString book = SpellbookFile(
        "Maelle.sbok", "  Grimoire  ", "7",
        {SpellLine("Gloom Ward", "4", "Abjuration"), SpellLine("Whisper", "1", "Divination")});

    // Two of the four files fail, so the exit code is 1. Summaries of the two that succeed go to
    // stdout, and errors go to stderr.
    Outcome r = WithLibrary({"import", spells, shortFile, wrongType, book});
    EXPECT_EQ(r.exitCode, 1);
    const QStringList out = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(out.size(), 2) << r.out.toStdString();
    EXPECT_EQ(out[0], spells + ": 2 spells added, 0 overwritten, 0 left alone");
    // The book's Gloom Ward was already stored from Arcane.spel, so it is overwritten, and Whisper
    // is new. The padded book name is reported trimmed.
    EXPECT_EQ(out[1],
              book + ": 1 spells added, 1 overwritten, 0 left alone (spellbook \"Grimoire\")");
    EXPECT_TRUE(r.err.contains(shortFile + ": ")) << r.err.toStdString();
    // Notes.txt has a valid header and a count of 0, yet it is refused as an invalid type.
    EXPECT_TRUE(r.err.contains(wrongType + ": A file of an invalid type")) << r.err.toStdString();

    // The options switch the spellbook import's defaults off.
    r = WithLibrary(
        {"import", "--no-overwrite", "--no-replace-list", "--no-replace-details", book});
    // Both spells in the book are already stored, so with overwriting off both are left alone.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out,
              book + ": 0 spells added, 0 overwritten, 2 left alone (spellbook \"Grimoire\")\n");

    // Checks made before this point still count when the shell is missing.
    if (QStandardPaths::findExecutable("sqlcipher").isEmpty()) GTEST_SKIP() << "no sqlcipher shell";
    // Gloom Ward holds level 4 from the book's first import; the second import, with overwriting
    // off, left it alone.
    EXPECT_EQ(Shell("SELECT Name, Lvl FROM Spells ORDER BY rowid;"),
              "Ember Lattice|3\nGloom Ward|4\nWhisper|1\n");
    EXPECT_EQ(Shell("SELECT * FROM Spellbook;"), "Grimoire|Gloom Ward\nGrimoire|Whisper\n");
    // The level 7 and the final 9 of the book line are stored as the caster's Lvl and Ninth.
    EXPECT_EQ(Shell("SELECT Spellbook, Lvl, Ninth FROM SpellCasters;"), "Grimoire|7|9\n");
    EXPECT_EQ(Shell("PRAGMA integrity_check;"), "ok\n");
    // The library's version is a header field the shell reads as any other.
    EXPECT_EQ(Shell("PRAGMA user_version;"), "2\n");
    EXPECT_FALSE(transcript.contains(password));
}

// Every other run here has its stderr on a pipe, where the same reports print
// nothing: their err is exactly what it was before progress was shown.
TEST_F(LibraryCli, LongWorkDrawsOneProgressLineOnATerminalAndClearsIt) {
    ASSERT_EQ(WithLibrary({"create"}).exitCode, 0);
    const QString spells = SpellFile(
        "Three.spel",
        {SpellLine("One", "1", ""), SpellLine("Two", "2", ""), SpellLine("Three", "3", "")});
    // The same import on a pipe prints nothing on stderr, even with progress reporting switched
    // on.
    const Outcome piped = WithLibrary({"import", spells});
    ASSERT_EQ(piped.exitCode, 0) << piped.err.toStdString();
    EXPECT_EQ(piped.err, QString());

    struct Case {
        QStringList args;
        QString out;    // what stdout receives, the same as with a pipe
        QString first;  // the progress line's first text and its last
        QString last;
    };
    const QString pdf = dir.filePath("cards.pdf");
    // Qt Gui, which the cards load, warns on stderr without a runtime folder.
    const QTemporaryDir runtime;
    // Both run helpers copy the test process's environment, so this setting reaches both the piped
    // and the terminal runs.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // The piped import has already stored all three spells, so the terminal import counts 3
    // overwritten.
    const Case cases[] = {
        {{"import", spells},
         spells + ": 0 spells added, 3 overwritten, 0 left alone\n",
         "Importing 1 of 3 spells...",
         "Importing 3 of 3 spells..."},
        // The cards come from a module of their own, which reports all the same.
        {{"cards", spells, "-o", pdf},
         "Wrote 3 cards of 3 spells on 1 page to " + pdf + "\n",
         "Printing 1 of 3 cards...",
         "Printing 3 of 3 cards..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.first().toStdString());
        // Only stderr is a terminal, so stdout must match what a pipe would receive.
        const Outcome r = RunOnTerminal(QStringList{"--library", library} + c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, c.out);
        // Each text written over the last from the line's start and the rest of
        // the line erased; at the end the line is erased whole.
        EXPECT_TRUE(r.err.startsWith("\r" + c.first + "\x1b[K")) << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith("\r" + c.last + "\x1b[K\r\x1b[K")) << r.err.toStdString();
        // No newline means progress never moves on to a new line, so it leaves nothing behind on
        // the terminal.
        EXPECT_FALSE(r.err.contains(u'\n')) << r.err.toStdString();
        // The same command with stderr on a pipe prints no progress.
        EXPECT_EQ(WithLibrary(c.args).err, QString());
    }
}

TEST_F(LibraryCli, SpellFilesHonourNoOverwriteAndRefuseTheSpellbookOptions) {
    ASSERT_EQ(WithLibrary({"create"}).exitCode, 0);
    const QString stored = SpellFile("Stored.spel", {SpellLine("Gloom Ward", "2", "Abjuration")});
    ASSERT_EQ(WithLibrary({"import", stored}).exitCode, 0);
    // "gloom ward" differs only in case from the stored spell and counts as the same one: with
    // overwriting off it is left alone, while New is added.
    const QString spells = SpellFile(
        "Arcane.spel", {SpellLine("gloom ward", "9", "Alteration"), SpellLine("New", "1", "")});
    const QString book = SpellbookFile("Maelle.sbok", "Grimoire", "7", {SpellLine("B", "1", "")});

    Outcome r = WithLibrary({"import", "--no-overwrite", spells});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, spells + ": 1 spells added, 0 overwritten, 1 left alone\n");

    // The spellbook options with any spell file: nothing is imported, not even
    // the spellbook named before it.
    for (const QStringList& args :
         {QStringList{"--no-replace-list", spells}, QStringList{"--no-replace-details", spells},
          QStringList{"--no-replace-list", book, spells}}) {
        r = WithLibrary(QStringList{"import"} + args);
        // These are usage errors, with exit code 2, rejected before any file is read; the third
        // case shows that even a spellbook named before the spell file is not imported.
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("spellbook files only")) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    if (QStandardPaths::findExecutable("sqlcipher").isEmpty()) GTEST_SKIP() << "no sqlcipher shell";
    // The stored name keeps its original case and level 2.
    EXPECT_EQ(Shell("SELECT Name, Lvl FROM Spells ORDER BY rowid;"), "Gloom Ward|2\nNew|1\n");
    // None of the rejected runs stored a spellbook.
    EXPECT_EQ(Shell("SELECT count(*) FROM SpellCasters;"), "0\n");
    // The plain shell writes the library too: it holds nothing the shell lacks.
    EXPECT_EQ(Shell("INSERT INTO Spells (Name) VALUES ('By Hand');"
                    "SELECT count(*) FROM Spells WHERE Name = 'BY HAND' COLLATE NOCASE;"
                    "PRAGMA integrity_check;"),
              "1\nok\n");
}

TEST_F(LibraryCli, LibraryProblemsAreReportedWithoutThePassword) {
    // Without a library, commands exit with 1, point to "tw-library create" and create no file.
    Outcome r = WithLibrary({"schools"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("tw-library create")) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(library));

    ASSERT_EQ(WithLibrary({"create"}).exitCode, 0);
    // The wrong key contains the real password, so leaking it on any stream would also fail the
    // final transcript check.
    const QString wrong = "wrong-" + password;
    const QString spells = SpellFile("A.spel", {SpellLine("Spell", "1", "")});
    // Both reading and writing commands report the wrong key the same way and never echo it.
    for (const QStringList& args : {QStringList{"schools"}, QStringList{"import", spells}}) {
        r = Run(QStringList{"--library", library} + args, wrong);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains("password does not fit")) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(wrong));
    }
    EXPECT_FALSE(transcript.contains(password));
}

TEST_F(LibraryCli, CopyPrintsOneSummaryAndRefusesATargetThatHoldsSpells) {
    ASSERT_EQ(WithLibrary({"create"}).exitCode, 0);
    const QString book = SpellbookFile(
        "B.sbok", "Grimoire", "7",
        {SpellLine("Ward", "1", "Abjuration"), SpellLine("Blight", "2", "Necromancy")});
    ASSERT_EQ(WithLibrary({"import", book}).exitCode, 0);
    // Copy.mdb is created relative to the working folder, so it lands beside Spells.mdb.
    ASSERT_EQ(Run({"--library", "Copy.mdb", "create"}).exitCode, 0);
    const QString copied = dir.filePath("Copy.mdb");

    // Relative paths start at the working folder, as --library's do.
    Outcome r = Run({"copy", "--from", "Spells.mdb", "--to", "Copy.mdb"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The summary prints full paths even for relative arguments. The 23 schools are the default
    // set from create.
    EXPECT_EQ(r.out, QStringLiteral("Copied 2 spells, 1 spellbooks and 23 schools from %1 to %2\n")
                         .arg(library, copied));
    // The copy must list exactly the same spells as its source.
    const QString spells = Run({"--library", copied, "spells", "--format", "json"}).out;
    EXPECT_EQ(spells, WithLibrary({"spells", "--format", "json"}).out);
    EXPECT_TRUE(spells.contains("Blight")) << spells.toStdString();

    r = Run({"copy", "--from", library, "--to", copied});
    // A target that already holds spells is refused without --merge and is left unchanged.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains("--merge")) << r.err.toStdString();
    EXPECT_EQ(Run({"--library", copied, "spells", "--format", "json"}).out, spells);

    // A merge counts its spells as import does: each one the target held is overwritten.
    r = Run({"copy", "--from", library, "--to", copied, "--merge"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("Merged %1 into %2: 0 spells added, 2 overwritten; 1 "
                                    "spellbooks imported and 0 schools added\n")
                         .arg(library, copied));
    EXPECT_EQ(Run({"--library", copied, "spells", "--format", "json"}).out, spells);

    // A list row naming a spell the source lacks has no record to import.
    {
        // The source is opened directly through the engine with the same key. The connection
        // closes at the end of the block, before the tool runs again.
        const std::unique_ptr<DbConnection> db = LibraryEngine::Open({library, password});
        // "Lost" has no row in Spells, so the merge can import no record for it.
        db->Exec("INSERT INTO Spellbook (Caster, SpellName) VALUES ('Grimoire', 'Lost')");
    }
    r = Run({"copy", "--from", library, "--to", copied, "--merge"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Only the end of the line is checked. %1 is the target and %2 the source.
    EXPECT_TRUE(
        r.out.endsWith(QStringLiteral(" into %1: 0 spells added, 2 overwritten; 1 spellbooks "
                                      "imported and 0 schools added; not imported, as %2 "
                                      "holds no such spell: 1 list row \"Grimoire\": "
                                      "\"Lost\"\n")
                           .arg(copied, library)))
        << r.out.toStdString();
    EXPECT_FALSE(transcript.contains(password));
}

// Whatever a command prints for a person shows a stored name's controls as
// escapes, on stdout and stderr alike; JSON and CSV carry the stored text.
TEST_F(LibraryCli, WhatIsForAPersonShowsNoControlOrBidiCharacterRaw) {
    ASSERT_EQ(WithLibrary({"create"}).exitCode, 0);
    // The stored name holds ESC, BEL and U+202E. shown is how text meant for a person must render
    // them.
    const QString name = QString("Evil\x1b]0;owned\x07") + QChar(0x202E) + "eman";
    const QString shown = QString("Evil\\x1b]0;owned\\x07\\u202eeman");
    // A spellbook entry with no spell behind it, holding ESC and U+2066, so the export reports it
    // as missing.
    const QString lost = QString("Lost\x1b[31m") + QChar(0x2066);
    {
        const std::unique_ptr<DbConnection> db = LibraryEngine::Open({library, password});
        // The names hold no single quote, so wrapping them in a SQL literal keeps them intact.
        db->Exec(QStringLiteral("INSERT INTO Spells (Name, Lvl) VALUES ('%1', '1')").arg(name));
        db->Exec(QStringLiteral("INSERT INTO SpellandSphere (Name, Sphere) VALUES ('%1', "
                                "'Abjuration')")
                     .arg(name));
        db->Exec("INSERT INTO SpellCasters (Spellbook, Lvl) VALUES ('Book', '1')");
        db->Exec(QStringLiteral("INSERT INTO Spellbook (Caster, SpellName) VALUES ('Book', "
                                "'%1'), ('Book', '%2')")
                     .arg(name, lost));
    }
    const struct {
        const char* title;
        QStringList args;
        QString expected;  // found in stdout or stderr, as shown
    } cases[] = {
        {"the text table", {"spells"}, shown},
        {"one spell", {"spell", name}, shown},
        {"a suggestion", {"spell", "Evil"}, shown},
        {"a spellbook's missing spell",
         {"export", "--spellbook", "Book", "-o", "book.sbok"},
         "Lost\\x1b[31m\\u2066"},
        {"a path in a message",
         {"--library", dir.filePath("No\x1b[2J.mdb"), "spells"},
         "No\\x1b[2J.mdb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // The path case brings its own --library, so it must bypass WithLibrary.
        const Outcome r = c.args.first() == u"--library" ? Run(c.args) : WithLibrary(c.args);
        const QString both = r.out + r.err;
        EXPECT_TRUE(both.contains(c.expected)) << both.toStdString();
        // Every character below a space except newline counts as raw here, so a carriage return
        // fails too.
        for (const QChar ch : both) {
            EXPECT_FALSE((ch < u' ' && ch != u'\n') || ch == QChar(0x202E) || ch == QChar(0x2066))
                << "raw U+" << std::hex << int(ch.unicode()) << " in " << both.toStdString();
        }
    }
    // Data for programs is the stored text, exact.
    EXPECT_TRUE(WithLibrary({"spells", "--format", "csv"}).out.contains(name));
    EXPECT_TRUE(WithLibrary({"spells", "--format", "json"})
                    .out.contains(QString("Evil\\u001b]0;owned\\u0007") + QChar(0x202E)));
}

// Each case is an option of another command, an extra argument, an import with no files, or a copy
// missing a side or given an extra argument; all must fail with exit code 2.
TEST_F(LibraryCli, OptionsBelongToTheirCommands) {
    for (const QStringList& args :
         {QStringList{"schools", "--no-overwrite"},
          QStringList{"import", "--schools", "x", "a.spel"}, QStringList{"create", "extra"},
          QStringList{"import"}, QStringList{"schools", "--merge"},
          QStringList{"import", "--from", "x", "a.spel"}, QStringList{"copy", "--from", "x"},
          QStringList{"copy", "--to", "x"}, QStringList{"copy", "--from", "x", "--to", "y", "z"}}) {
        // The library was never created, so exit code 2 shows these were rejected as usage errors
        // before any library was opened.
        const Outcome r = WithLibrary(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
    }
}

}  // namespace

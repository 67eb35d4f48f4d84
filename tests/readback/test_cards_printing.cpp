// SPDX-License-Identifier: GPL-3.0-or-later
// tw-library cards on the system's paper and on a printer: the paper rule
// libpaper users know (PAPERSIZE, the PAPERCONF file, /etc/papersize, then A4,
// with --page over them all), and --printer through lp to a CUPS scheduler of
// the test's own, whose queue keeps each job's document.
#include "PrivateCups.h"
#include "ProcessRun.h"
#include "QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString Program = QStringLiteral(TW_BIN_DIR "/tw-library");
const QString Spells = QStringLiteral(TW_EXAMPLES "/Arcane.spel");

// A run of tw-library with no paper or printer of the machine's own in reach.
QProcessEnvironment CleanEnvironment(
    const QTemporaryDir& dir, QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) {
    env.remove(QStringLiteral("PAPERSIZE"));
    // PAPERCONF names a file in the temporary folder that is never created here, so the machine's
    // own paper file is not read and, as NoFileMeansA4 shows, the rule falls to A4.
    env.insert(QStringLiteral("PAPERCONF"), dir.filePath(QStringLiteral("no-papersize")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());  // Qt Gui asks for one
    // TMPDIR is a tmp folder inside dir, created here, so Leftovers and the tests without lp can
    // look into it afterwards.
    env.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("tmp")));
    QDir(dir.path()).mkpath(QStringLiteral("tmp"));
    // DISPLAY is dropped so the run does not depend on a display of the machine it runs on.
    env.remove(QStringLiteral("DISPLAY"));
    return env;
}

// pdfinfo's "Page size:" line, as "612 x 792".
QString PageSize(const QString& pdf) {
    // Only the two numbers before " pts" are captured. If pdfinfo fails or prints no such line,
    // captured(1) is an empty string and the comparison with the expected size fails.
    const ProcessRun info = ProcessRun::Run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+ x [\\d.]+) pts"))
            .match(QString::fromUtf8(info.out));
    return match.captured(1);
}

// One run of tw-library under given paper settings, with what it must exit with and print. PrintTo
// makes gtest show the title instead of the raw bytes.
struct PaperCase {
    friend void PrintTo(const PaperCase& c, std::ostream* os) { *os << c.title; }
    const char* title;
    const char* paperconf = nullptr;  // the file's text; nullptr: no file
    const char* papersize = nullptr;  // the variable; nullptr: unset
    const char* page = nullptr;       // --page
    const char* cardSize = nullptr;   // --card-size
    const char* size = "";            // pdfinfo's page size, points
    // Expected exit code; 0 also means the PDF must exist and have the page size above.
    int status = 0;
    const char* err = "";  // the whole of stderr
};

class PaperRule : public ::testing::TestWithParam<PaperCase> {};

TEST_P(PaperRule, TheCardsComeOnTheSystemsPaperUnlessTold) {
    const PaperCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment env = CleanEnvironment(dir);
    // A case with paperconf writes a real file and points PAPERCONF at it, replacing the missing
    // file set by CleanEnvironment.
    if (c.paperconf) {
        const QString conf = dir.filePath(QStringLiteral("papersize"));
        QFile file(conf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.paperconf);
        file.close();
        env.insert(QStringLiteral("PAPERCONF"), conf);
    }
    // An empty string still sets the variable. EmptyVariableLeavesTheFile relies on this: a
    // variable that is set but empty must fall through to the file.
    if (c.papersize) env.insert(QStringLiteral("PAPERSIZE"), QString::fromUtf8(c.papersize));
    const QString pdf = dir.filePath(QStringLiteral("cards.pdf"));
    QStringList args = {QStringLiteral("cards"), Spells, QStringLiteral("-o"), pdf};
    if (c.page) args << QStringLiteral("--page") << QString::fromUtf8(c.page);
    if (c.cardSize) args << QStringLiteral("--card-size") << QString::fromUtf8(c.cardSize);
    const ProcessRun run = ProcessRun::Run(Program, args, env);
    EXPECT_EQ(run.exitCode, c.status);
    // A '%' in the expected text stands for the temporary folder, whose name differs on each run;
    // "%/papersize" becomes the path of the file written above.
    EXPECT_EQ(QString::fromUtf8(run.err), QString::fromUtf8(c.err).replace(u'%', dir.path()));
    // A failing run must leave no PDF behind, and a successful one must write it.
    EXPECT_EQ(QFile::exists(pdf), c.status == 0);
    if (c.status == 0) {
        EXPECT_EQ(PageSize(pdf), QString::fromUtf8(c.size));
    }
}

// The whole stderr line for an unknown paper from the system rule. Where is the file's path or the
// variable's name, and name is the word found there.
#define TW_NO_PAPER(where, name)                    \
    "tw-library: " where " names the paper \"" name \
    "\", which is no paper size known here "        \
    "(a4, a5, a3, letter, legal, ...).\n"

// A bad --page or --card-size is a misuse: it exits 2 with the --help hint. A bad file or
// PAPERSIZE exits 1, capitalised and ending in a period. In CommentsAndBlanksBeforeTheWord the
// comment lines, blank lines and spaces are skipped, and "Legal" counts as legal, giving 612 x
// 1008. The later "letter" is ignored. The last lambda makes each title the test's name.
INSTANTIATE_TEST_SUITE_P(
    Cards, PaperRule,
    ::testing::Values(
        PaperCase{.title = "NoFileMeansA4", .size = "595 x 842"},
        PaperCase{.title = "FileSaysLetter", .paperconf = "letter\n", .size = "612 x 792"},
        PaperCase{.title = "FileSaysA4", .paperconf = "a4\n", .size = "595 x 842"},
        PaperCase{.title = "CommentsAndBlanksBeforeTheWord",
                  .paperconf = "# the paper of this machine\n\n   Legal  # US\nletter\n",
                  .size = "612 x 1008"},
        PaperCase{.title = "OnlyCommentsMeansA4", .paperconf = "# letter\n", .size = "595 x 842"},
        PaperCase{.title = "VariableOverFile",
                  .paperconf = "letter\n",
                  .papersize = "a5",
                  .size = "420 x 595"},
        PaperCase{.title = "EmptyVariableLeavesTheFile",
                  .paperconf = "letter\n",
                  .papersize = "",
                  .size = "612 x 792"},
        PaperCase{.title = "PageOverAll",
                  .paperconf = "letter\n",
                  .papersize = "a5",
                  .page = "A3",
                  .size = "842 x 1191"},
        PaperCase{.title = "UnknownInFile",
                  .paperconf = "foolscap\n",
                  .status = 1,
                  .err = TW_NO_PAPER("%/papersize", "foolscap")},
        PaperCase{.title = "UnknownInVariable",
                  .papersize = "foolscap",
                  .status = 1,
                  .err = TW_NO_PAPER("PAPERSIZE", "foolscap")},
        PaperCase{.title = "SmallestPaperThatHoldsACard", .page = "a7", .size = "210 x 297"},
        PaperCase{.title = "PageTooSmallIsAMisuse",
                  .page = "a10",
                  .status = 2,
                  .err = "tw-library: page size 'a10' (26 x 37 mm) is too small for a card of 63 "
                         "x 88 mm; a7 is the smallest paper that holds one\nTry 'tw-library "
                         "--help' for more information.\n"},
        PaperCase{.title = "TooSmallInVariable",
                  .papersize = "b8",
                  .status = 1,
                  .err = "tw-library: The page size 'b8' (62 x 88 mm) is too small for a card of "
                         "63 x 88 mm; a7 is the smallest paper that holds one.\n"},
        PaperCase{.title = "SmallestPaperThatHoldsALargeCard",
                  .page = "a6",
                  .cardSize = "large",
                  .size = "297 x 420"},
        PaperCase{.title = "PageTooSmallForALargeCard",
                  .page = "a7",
                  .cardSize = "large",
                  .status = 2,
                  .err = "tw-library: page size 'a7' (74 x 105 mm) is too small for a card of 105 "
                         "x 148 mm; a6 is the smallest paper that holds one\nTry 'tw-library "
                         "--help' for more information.\n"},
        PaperCase{.title = "TooSmallForALargeCardInVariable",
                  .papersize = "a7",
                  .cardSize = "large",
                  .status = 1,
                  .err = "tw-library: The page size 'a7' (74 x 105 mm) is too small for a card of "
                         "105 x 148 mm; a6 is the smallest paper that holds one.\n"},
        PaperCase{.title = "UnknownCardSizeIsAMisuse",
                  .cardSize = "huge",
                  .status = 2,
                  .err = "tw-library: unknown card size 'huge' (standard or large)\nTry "
                         "'tw-library --help' for more information.\n"},
        PaperCase{.title = "UnknownPageIsAMisuse",
                  .page = "foolscap",
                  .status = 2,
                  .err = "tw-library: unknown page size 'foolscap' (a4, a5, a3, letter, legal, "
                         "...)\nTry 'tw-library --help' for more information.\n"}),
    [](const auto& param) { return std::string(param.param.title); });

// One private CUPS scheduler is shared by every test in the suite. It is made once before them and
// deleted after, while each test gets its own temporary folder.
class Printer : public ::testing::Test {
protected:
    // "tw-cards" is the queue the tests print to. A run that names any other printer finds no such
    // queue.
    static void SetUpTestSuite() { s_cups = new PrivateCups(QStringLiteral("tw-cards")); }
    static void TearDownTestSuite() {
        delete s_cups;
        s_cups = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // A scheduler that could not be started reports why, and the test is skipped rather than
        // failed.
        if (!s_cups->Problem().isEmpty())
            GTEST_SKIP() << "no CUPS scheduler: " << s_cups->Problem().toStdString();
    }
    // CleanEnvironment starts from the scheduler's environment, so lp talks to the private
    // scheduler while paper and temporary folder stay those of the test.
    ProcessRun Cards(const QString& printer) {
        return ProcessRun::Run(
            Program, {QStringLiteral("cards"), Spells, QStringLiteral("--printer"), printer},
            CleanEnvironment(dir, s_cups->Environment()));
    }
    // What the run left in the temporary folder.
    QStringList Leftovers() const {
        // Hidden entries are listed too, so a dot file left in TMPDIR also counts.
        return QDir(dir.filePath(QStringLiteral("tmp")))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir dir;
    static PrivateCups* s_cups;
};

PrivateCups* Printer::s_cups = nullptr;

// Five spells give five cards on one page. The job id from the summary is used to fetch the
// document the queue kept. That document is written out so pdfinfo and pdftotext can read it: A4,
// since nothing names a paper, and carrying the name Ember Lattice.
TEST_F(Printer, TheJobReachesTheQueueAsThePdfOfTheCards) {
    const ProcessRun run = Cards(QStringLiteral("tw-cards"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, "");
    // The anchors and the final \n make this line the whole of stdout.
    const QRegularExpressionMatch sent =
        QRegularExpression(
            QStringLiteral("^Sent 5 cards of 5 spells on 1 page to printer tw-cards as job "
                           "(tw-cards-\\d+)\n$"))
            .match(QString::fromUtf8(run.out));
    ASSERT_TRUE(sent.hasMatch()) << run.out.toStdString();
    const QByteArray document = s_cups->Document(sent.captured(1));
    ASSERT_TRUE(document.startsWith("%PDF-")) << document.left(40).toStdString();
    const QString copy = dir.filePath(QStringLiteral("printed.pdf"));
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(document);
    file.close();
    EXPECT_EQ(PageSize(copy), "595 x 842");
    const ProcessRun text =
        ProcessRun::Run(QStringLiteral("pdftotext"), {copy, QStringLiteral("-")});
    EXPECT_TRUE(text.out.contains("Ember Lattice")) << text.out.toStdString();
    // Once the job is with lp, nothing of the run may stay in the temporary folder.
    EXPECT_EQ(Leftovers(), QStringList());
}

TEST_F(Printer, AnUnknownPrinterIsRefusedWithLpsReason) {
    const ProcessRun run = Cards(QStringLiteral("no-such-printer"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    // lp names itself by the path it was started by.
    EXPECT_EQ(QString::fromUtf8(run.err),
              QStringLiteral("tw-library: The printer no-such-printer did not take the cards: %1: "
                             "Error - The printer or class does not exist.\n")
                  .arg(QStandardPaths::findExecutable(QStringLiteral("lp"))));
    // A refused job also leaves no file in the temporary folder.
    EXPECT_EQ(Leftovers(), QStringList());
}

// Needs no scheduler: lp is looked for on PATH.
TEST(PrinterWithoutLp, IsRefusedSayingWhatIsMissing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment env = CleanEnvironment(dir);
    // PATH is only the empty tmp folder, so no lp can be found there.
    env.insert(QStringLiteral("PATH"), dir.filePath(QStringLiteral("tmp")));
    const ProcessRun run = ProcessRun::Run(
        Program,
        {QStringLiteral("cards"), Spells, QStringLiteral("--printer"), QStringLiteral("x")}, env);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.toStdString(),
              "tw-library: The printer x did not take the cards: lp, the CUPS client, is not "
              "installed (cups-client).\n");
    // That folder is also TMPDIR, and it must still be empty after the refusal.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("tmp")))
                  .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList());
}

// lp is a tool of the system: found only in PATH's absolute folders and
// started without the library's password or the database client's settings.
TEST(PrinterWithoutLp, LpIsStartedAsASystemToolIs) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A stand-in for lp that writes down its environment and takes the job.
    const QString bin = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    QFile lp(bin + QStringLiteral("/lp"));
    ASSERT_TRUE(lp.open(QIODevice::WriteOnly));
    // The script writes its environment to a file beside itself and prints a request line. The
    // program reports that line as job x-7.
    lp.write("#!/bin/sh\nenv > \"$(dirname \"$0\")/env\"\necho 'request id is x-7 (1 file(s))'\n");
    lp.close();
    // Only the owner may run it, which is enough for the test's own process.
    ASSERT_TRUE(lp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcessEnvironment env = CleanEnvironment(dir);
    // Two variables that must not reach lp; the check below looks for part of their values and for
    // their prefixes.
    env.insert(QStringLiteral("TW_LIBRARY_PASSWORD"), QStringLiteral("never-leaves-1234"));
    env.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("pg-never-leaves-5678"));
    const QStringList args = {QStringLiteral("cards"), Spells, QStringLiteral("--printer"),
                              QStringLiteral("x")};

    // bin is an absolute folder placed first, so lp is found there before /usr/bin and /bin.
    env.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/bin:/bin"));
    const ProcessRun run = ProcessRun::Run(Program, args, env);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("as job x-7")) << run.out.toStdString();
    QFile written(bin + QStringLiteral("/env"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray environment = written.readAll();
    // lp gets PATH exactly as given.
    EXPECT_TRUE(environment.contains("PATH=" + QFile::encodeName(bin) + ":/usr/bin:/bin\n"));
    // Neither value may appear, and no line may start with TW_ or PG, so variables with those
    // prefixes are not passed on to lp.
    EXPECT_FALSE(environment.contains("never-leaves") || environment.contains("\nTW_") ||
                 environment.contains("\nPG"))
        << environment.constData();

    // With "." in PATH, run from lp's own folder: not found there.
    env.insert(QStringLiteral("PATH"), QStringLiteral(".:/nonexistent"));
    // QProcess is used directly because the working folder must be bin, where lp lies.
    QProcess inFolder;
    inFolder.setProcessEnvironment(env);
    inFolder.setWorkingDirectory(bin);
    inFolder.start(Program, args);
    // The wait gives up after 60 seconds.
    ASSERT_TRUE(inFolder.waitForFinished(60000));
    // Exit 1 with the missing-lp message shows that "." in PATH was not searched, even though lp
    // is in the working folder.
    EXPECT_EQ(inFolder.exitCode(), 1);
    EXPECT_TRUE(inFolder.readAllStandardError().contains("lp, the CUPS client, is not installed"));
}

}  // namespace

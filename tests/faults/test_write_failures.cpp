// SPDX-License-Identifier: GPL-3.0-or-later
// tw-library export and cards meeting a target they may not or cannot write:
// each fails with the file and the reason named and exit status 1, the file
// there before is byte for byte what it was, and no temporary file is left.
#include "SmallFileSystem.h"

#include "library/LibrarySettings.h"
#include "library/engine/LibraryFile.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <csignal>

namespace {

const QByteArray Spells =
    "For Tomewright Use Only\r\n2\r\n"
    "Acid Arrow||2||Common||x||1||10||V,S||180 yards||Special||One creature||Round(s)||1||"
    "None||A magical arrow of acid.||Test Author||Conjuration\r\n"
    "Gloom Ward||1||Common||x||1||12||V,S,M||Touch||1 turn||One creature||Round(s)||1||"
    "Negates||A ward of shadows.||Test Author||Abjuration\r\n";
const QByteArray Previous = "the last good copy\n";

enum class Command { Export, Cards };

struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Where a case writes, made in the test's folder: the -o argument, and the
// file whose bytes must not change (empty: nothing to compare).
struct Target {
    QString output;
    QString kept;
    std::optional<QString> skip;  // why the case cannot be set up here
};

struct FailureCase {
    const char* title;
    std::vector<Command> commands;
    std::function<Target(const QString& folder, Command command)> make;
    // The reason after `Cannot write "<output>": `.
    const char* reason;
    bool limitFileSize = false;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.title; }

QString Extension(Command command) {
    return command == Command::Export ? QStringLiteral(".spel") : QStringLiteral(".pdf");
}

bool Put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool Link(const QString& target, const QString& link) {
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) ==
           0;
}

// A device that answers every write with "No space left on device": the
// system's /dev/full, or as root one of the test's own, so that a writer that
// replaced what a link names could not take the system's.
QString FullDevice(const QString& folder) {
    if (::geteuid() != 0) return QStringLiteral("/dev/full");
    const QString own = folder + QStringLiteral("/full-device");
    const QByteArray path = QFile::encodeName(own);
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        ::mknod(path.constData(), S_IFCHR | 0666, ::makedev(1, 7));
    return own;
}

// Every entry under the folder, links not followed, mount points included.
QStringList Entries(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) found.append(it.next().mid(folder.size() + 1));
    found.sort();
    return found;
}

class WriteFailures : public ::testing::TestWithParam<FailureCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path();
        settings.path = dir.filePath(QStringLiteral("Spells.mdb"));
        settings.password = QStringLiteral("write failures key");
        LibraryFile::Create(settings, LibraryFile::StandardSchools());
        ASSERT_TRUE(Put(dir.filePath(QStringLiteral("in.spel")), Spells));
        const Outcome imported = Run({QStringLiteral("import"), QStringLiteral("in.spel")});
        ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    }

    Outcome Run(const QStringList& args, bool limitFileSize = false,
                const QString& standardOutput = QString()) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TW_LIBRARY_PASSWORD"), settings.password);
        env.remove(QStringLiteral("TW_LIBRARY"));
        // The cards' offscreen application says nothing of a missing one.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(folder);
        if (!standardOutput.isEmpty()) p.setStandardOutputFile(standardOutput);
        if (limitFileSize) {
            // A file may not grow past 64 bytes; a write past that is EFBIG
            // rather than the signal that would end the program.
            p.setChildProcessModifier([] {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{64, 64};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
        }
        p.start(QStringLiteral(TW_BIN_DIR "/tw-library"),
                QStringList{QStringLiteral("--library"), settings.path} + args);
        EXPECT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
    }

    static QStringList Arguments(Command command, const QString& output) {
        if (command == Command::Export)
            return {QStringLiteral("export"), QStringLiteral("-o"), output};
        return {QStringLiteral("cards"), QStringLiteral("in.spel"), QStringLiteral("-o"), output};
    }

    QTemporaryDir dir;
    QTemporaryDir runtime;
    QString folder;
    LibrarySettings settings;
};

// Mounted for the whole run of a case; kept here so that it outlives the case's
// process.
std::unique_ptr<SmallFileSystem> s_full;

const FailureCase Cases[] = {
    {"a file-size limit",
     {Command::Export, Command::Cards},
     [](const QString& folder, Command command) {
         const QString name = QStringLiteral("prev") + Extension(command);
         Put(folder + u'/' + name, Previous);
         return Target{name, folder + u'/' + name, {}};
     },
     "File too large",
     true},
    {"a full disk",
     {Command::Export, Command::Cards},
     [](const QString& folder, Command command) {
         const QString mount = folder + QStringLiteral("/small");
         s_full.reset();
         s_full = std::make_unique<SmallFileSystem>(mount, 64 * 1024);
         if (!s_full->Mounted()) return Target{{}, {}, s_full->Reason()};
         const QString name = QStringLiteral("small/prev") + Extension(command);
         Put(folder + u'/' + name, Previous);
         if (!SmallFileSystem::Fill(mount + QStringLiteral("/filler"), 0))
             return Target{{}, {}, QStringLiteral("the small file system did not fill")};
         return Target{name, folder + u'/' + name, {}};
     },
     "No space left on device"},
    {"a full device behind a link",
     {Command::Export, Command::Cards},
     [](const QString& folder, Command command) {
         const QString name = QStringLiteral("full") + Extension(command);
         Link(FullDevice(folder), folder + u'/' + name);
         return Target{name, {}, {}};
     },
     "it is a device, not a regular file; it was left unchanged"},
    {"a FIFO behind a link",
     {Command::Export, Command::Cards},
     [](const QString& folder, Command command) {
         const QString name = QStringLiteral("pipe") + Extension(command);
         ::mkfifo(QFile::encodeName(folder + QStringLiteral("/fifo")).constData(), 0600);
         Link(QStringLiteral("fifo"), folder + u'/' + name);
         return Target{name, {}, {}};
     },
     "it is a FIFO, not a regular file; it was left unchanged"},
    {"a folder",
     {Command::Export, Command::Cards},
     [](const QString& folder, Command command) {
         const QString name = QStringLiteral("folder") + Extension(command);
         QDir(folder).mkdir(name);
         return Target{name, {}, {}};
     },
     "it is a folder, not a regular file; it was left unchanged"},
    // By another name: a hard link is the same file whatever its path.
    {"the library",
     {Command::Export, Command::Cards},
     [](const QString& folder, Command command) {
         const QString name = QStringLiteral("again") + Extension(command);
         ::link(QFile::encodeName(folder + QStringLiteral("/Spells.mdb")).constData(),
                QFile::encodeName(folder + u'/' + name).constData());
         return Target{name, folder + QStringLiteral("/Spells.mdb"), {}};
     },
     "it is the library; it was left unchanged"},
    {"the input file",
     {Command::Cards},
     [](const QString& folder, Command) {
         Link(QStringLiteral("in.spel"), folder + QStringLiteral("/in.pdf"));
         return Target{QStringLiteral("in.pdf"), folder + QStringLiteral("/in.spel"), {}};
     },
     "it is the file being read; it was left unchanged"},
    // As the kernel's protected_symlinks rule: root does not follow it either.
    {"another user's link in a shared sticky folder",
     {Command::Export, Command::Cards},
     [](const QString& folder, Command command) {
         if (::geteuid() != 0)
             return Target{{}, {}, QStringLiteral("giving a link to another user needs root")};
         const QString shared = folder + QStringLiteral("/shared");
         QDir(folder).mkdir(QStringLiteral("shared"));
         ::chmod(QFile::encodeName(shared).constData(), 01777);
         const QString victim = folder + QStringLiteral("/private") + Extension(command);
         Put(victim, Previous);
         ::chmod(QFile::encodeName(victim).constData(), 0600);
         const QString name = QStringLiteral("shared/planted") + Extension(command);
         Link(victim, folder + u'/' + name);
         ::lchown(QFile::encodeName(folder + u'/' + name).constData(), 4242, 4242);
         return Target{name, victim, {}};
     },
     "it is a link another user owns in the shared folder \"shared\"; it was not followed"},
};

TEST_P(WriteFailures, FailWithTheReasonLeavingThePreviousFile) {
    const FailureCase& c = GetParam();
    for (const Command command : c.commands) {
        SCOPED_TRACE(command == Command::Export ? "export" : "cards");
        const Target target = c.make(folder, command);
        if (target.skip) GTEST_SKIP() << target.skip->toStdString();
        const QByteArray before = target.kept.isEmpty() ? QByteArray() : Bytes(target.kept);
        const QStringList entries = Entries(folder);

        const Outcome run = Run(Arguments(command, target.output), c.limitFileSize);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.toStdString(), QStringLiteral("tw-library: Cannot write \"%1\": %2\n")
                                             .arg(target.output, QString::fromUtf8(c.reason))
                                             .toStdString());
        EXPECT_EQ(run.out, QByteArray());
        if (!target.kept.isEmpty()) {
            EXPECT_EQ(Bytes(target.kept), before);
        }
        EXPECT_EQ(Entries(folder), entries);
    }
    s_full.reset();
}

std::string CaseName(const ::testing::TestParamInfo<FailureCase>& row) {
    std::string name;
    for (const char* c = row.param.title; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteFailures, ::testing::ValuesIn(Cases), CaseName);

TEST_F(WriteFailures, DevicesBehindLinksStayDevices) {
    const QString device = FullDevice(folder);
    Link(device, dir.filePath(QStringLiteral("full.spel")));
    ASSERT_EQ(Run(Arguments(Command::Export, QStringLiteral("full.spel"))).exitCode, 1);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(device).constData(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

// A link the user may follow stays a link; the file it names is replaced and
// keeps its mode.
TEST_F(WriteFailures, AFollowedLinkStaysALinkAndItsFileKeepsItsMode) {
    for (const Command command : {Command::Export, Command::Cards}) {
        const QString real = dir.filePath(QStringLiteral("real") + Extension(command));
        const QString link = QStringLiteral("mine") + Extension(command);
        ASSERT_TRUE(Put(real, Previous));
        ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
        ASSERT_TRUE(Link(QFileInfo(real).fileName(), dir.filePath(link)));
        const Outcome run = Run(Arguments(command, link));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(QFileInfo(dir.filePath(link)).isSymLink());
        const QByteArray written = Bytes(real);
        EXPECT_TRUE(written.startsWith(command == Command::Export ? "For Tomewright" : "%PDF"));
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
    }
}

// With -o -, the file is standard output and what the run says goes to stderr.
TEST_F(WriteFailures, OutputDashIsStandardOutput) {
    const struct {
        const char* title;
        Command command;
        bool onFullDevice;  // else a pipe
        int exitCode;
        const char* err;
    } cases[] = {
        {"export to a pipe", Command::Export, false, 0, "Wrote 2 spells to -\n"},
        {"cards to a pipe", Command::Cards, false, 0, "Wrote 2 cards of 2 spells on 1 page to -\n"},
        {"export onto a full disk", Command::Export, true, 1,
         "tw-library: Cannot write to standard output: No space left on device\n"},
        {"cards onto a full disk", Command::Cards, true, 1,
         "tw-library: Cannot write to standard output: No space left on device\n"},
    };
    ASSERT_EQ(Run(Arguments(Command::Export, QStringLiteral("file.spel"))).exitCode, 0);
    const QByteArray exported = Bytes(dir.filePath(QStringLiteral("file.spel")));
    const QString full = FullDevice(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const Outcome run = Run(Arguments(c.command, QStringLiteral("-")), false,
                                c.onFullDevice ? full : QString());
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err.toStdString(), c.err);
        if (c.exitCode != 0) continue;
        if (c.command == Command::Export) {
            EXPECT_EQ(run.out, exported);
        } else {
            EXPECT_TRUE(run.out.startsWith("%PDF-")) << run.out.left(20).toStdString();
            EXPECT_TRUE(run.out.trimmed().endsWith("%%EOF"));
        }
    }
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The line reader on its own: line ends, refills across blocks, the line limit,
// and paths that do not name a regular file.
#include "exchange/TextFile.h"
#include "model/TW_Error.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>

namespace {

// Shrinks the reader's block and line limit for one test.
struct Limits {
    Limits(qsizetype block, qsizetype maxLine) { TextFile::SetLimits(block, maxLine); }
    ~Limits() { TextFile::SetLimits(TextFile::DefaultBlockSize, TextFile::DefaultMaxLineLength); }
};

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QList<QByteArray> readAll(const QString& path) {
    QList<QByteArray> lines;
    auto file = TextFile::OpenTextFile(path);
    while (!file->AtEndOfStream()) lines.append(file->ReadLineBytes().toByteArray());
    EXPECT_EQ(file->RemainingBytes(), 0);
    return lines;
}

struct LineCase {
    const char* title;
    QByteArray bytes;
    QList<QByteArray> lines;
};

const LineCase LineCases[] = {
    {.title = "CR LF", .bytes = "a\r\nb\r\n", .lines = {"a", "b"}},
    {.title = "bare LF", .bytes = "a\nb\n", .lines = {"a", "b"}},
    {.title = "last line without end", .bytes = "a\r\nb", .lines = {"a", "b"}},
    {.title = "CR CR LF", .bytes = "a\r\r\nb~~c\r\r\n", .lines = {"a", "b~~c"}},
    {.title = "cut between CR and LF", .bytes = "a\r\nb~~c\r", .lines = {"a", "b~~c"}},
    {.title = "CR inside a line is text", .bytes = "a\rb\r\n\rc\r\n", .lines = {"a\rb", "\rc"}},
    {.title = "empty lines", .bytes = "\r\n\n\r\r\n", .lines = {"", "", ""}},
    {.title = "lone CR", .bytes = "\r", .lines = {""}},
    {.title = "empty file", .bytes = "", .lines = {}},
};

// Each case is read with blocks of every size from one byte up, so a line end
// split across two reads (CR at the end of one block, LF at the start of the
// next) is met at every position.
TEST(TextFile, LineEndsAtEveryBlockBoundary) {
    QTemporaryDir dir;
    for (const LineCase& c : LineCases) {
        const QString path = writeFile(dir, "lines.txt", c.bytes);
        for (qsizetype block : {1, 2, 3, 5, 4096}) {
            Limits limits(block, 64);
            EXPECT_EQ(readAll(path), c.lines) << c.title << ", block " << block;
        }
    }
}

struct LimitCase {
    const char* title;
    QByteArray bytes;
    int readableLines;  // lines returned before the refusal, or -1 for no refusal
};

// With a limit of 8 bytes a line: exactly 8 pass, line ends aside; 9 are refused
// with the line's number, whether a line end follows or not.
const LimitCase LimitCases[] = {
    {.title = "at the limit", .bytes = "12345678\r\n12345678", .readableLines = -1},
    {.title = "at the limit, CR CR LF", .bytes = "12345678\r\r\nx", .readableLines = -1},
    {.title = "one over, line ended", .bytes = "ok\r\n123456789\r\nx", .readableLines = 1},
    {.title = "one over, last line", .bytes = "ok\r\n123456789", .readableLines = 1},
    {.title = "no line end at all", .bytes = QByteArray(1000, 'x'), .readableLines = 0},
    {.title = "only CRs", .bytes = QByteArray(1000, '\r'), .readableLines = 0},
};

TEST(TextFile, LinesPastTheLimitAreRefusedWithTheirNumber) {
    QTemporaryDir dir;
    for (const LimitCase& c : LimitCases) {
        const QString path = writeFile(dir, "long.txt", c.bytes);
        for (qsizetype block : {1, 3, 4096}) {
            Limits limits(block, 8);
            auto file = TextFile::OpenTextFile(path);
            int read = 0;
            try {
                while (!file->AtEndOfStream()) {
                    EXPECT_LE(file->ReadLineBytes().size(), 8) << c.title;
                    ++read;
                }
                EXPECT_EQ(c.readableLines, -1) << c.title << ", block " << block;
            } catch (const TW_Error& e) {
                EXPECT_EQ(read, c.readableLines) << c.title << ", block " << block;
                EXPECT_EQ(e.Number(), TW_Error::OutOfStringSpace);
                EXPECT_EQ(e.Description(),
                          QStringLiteral("Out of string space: line %1 is longer than 8 bytes")
                              .arg(c.readableLines + 1));
            }
        }
    }
}

// Runs the open in a child process and gives it two seconds: a path that makes
// open() wait fails the test instead of hanging it. Returns the child's text:
// the error's description, or "opened".
std::string openInChild(const QString& path, bool dropRoot = false) {
    int out[2];
    if (::pipe(out) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        if (dropRoot && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(3);
        }
        QByteArray text = "opened";
        try {
            TextFile::OpenTextFile(path);
        } catch (const TW_Error& e) {
            text = e.Description().toUtf8();
        }
        if (::write(out[1], text.constData(), static_cast<size_t>(text.size())) < 0) ::_exit(4);
        ::_exit(0);
    }
    ::close(out[1]);
    pollfd wait{out[0], POLLIN, 0};
    std::string text;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        if (::poll(&wait, 1, 50) > 0) {
            char chunk[512];
            const ssize_t got = ::read(out[0], chunk, sizeof chunk);
            if (got <= 0)
                ended = true;
            else
                text.append(chunk, static_cast<std::size_t>(got));
        }
    }
    ::close(out[0]);
    int status = 0;
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return "still waiting after 2 s";
    }
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
    return text;
}

TEST(TextFile, PathsThatAreNoRegularFileAreRefusedAtOnce) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.spel");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString socketPath = dir.filePath("s.spel");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(socketPath).constData(),
                 sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const struct {
        QString path;
        QString description;
    } cases[] = {
        {fifo, "Path/File access error: " + fifo + " is a FIFO (named pipe), not a file"},
        {socketPath, "Path/File access error: " + socketPath + " is a socket, not a file"},
        {"/dev/zero", "Path/File access error: /dev/zero is a device, not a file"},
        {dir.path(), "Path/File access error: " + dir.path() + " is a folder"},
        {dir.filePath("missing.spel"), "File not found: " + dir.filePath("missing.spel")},
    };
    for (const auto& c : cases) EXPECT_EQ(openInChild(c.path), c.description.toStdString());
    ::close(sock);
}

// As root the test drops to nobody in its child, for whom the private
// temporary folder is closed as well.
TEST(TextFile, FileInAFolderThatCannotBeEnteredIsPermissionDenied) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    const QString path = writeFile(dir, "locked/a.spel", "For Tomewright Use Only\r\n0\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("locked")).constData(), 0), 0);
    EXPECT_EQ(openInChild(path, true), ("Permission denied: " + path).toStdString());
    ::chmod(QFile::encodeName(dir.filePath("locked")).constData(), 0700);
}

}  // namespace

namespace {

// Lines read while another program rewrites the file can mix its old and new
// text: a change of size or time since the open refuses what was read.
TEST(TextFile, AFileChangedWhileReadIsRefused) {
    QTemporaryDir dir;
    const struct {
        const char* title;
        std::function<void(const QString&)> change;  // nullptr: left alone
    } cases[] = {
        {"left alone", nullptr},
        {"grown",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("c\r\n");
         }},
        {"rewritten at the same size",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.write("x");
             file.close();
             // A clock coarser than the two writes would hide the change.
             const timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 5, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), later, 0), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const QString path = writeFile(dir, "changing.txt", "a\r\nb\r\n");
        auto file = TextFile::OpenTextFile(path);
        EXPECT_EQ(file->ReadLine(), "a");
        if (c.change) c.change(path);
        while (!file->AtEndOfStream()) file->ReadLine();
        if (!c.change) {
            EXPECT_NO_THROW(file->ConfirmUnchanged());
            continue;
        }
        try {
            file->ConfirmUnchanged();
            ADD_FAILURE() << "the change went unseen";
        } catch (const TW_Error& e) {
            EXPECT_EQ(e.Description(), "Path/File access error: " + path +
                                           " changed while it was read; nothing was taken "
                                           "from it");
        }
    }
}

}  // namespace

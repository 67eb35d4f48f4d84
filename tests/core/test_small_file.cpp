// SPDX-License-Identifier: GPL-3.0-or-later
// Small files read whole (school lists, settings, the paper setting): what is
// read, and what is refused before it could hold the program or fill memory.
#include "model/SmallFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Outcome = SmallFile::Outcome;

TEST(SmallFile, ReadsAFileOrAPipeAndRefusesTheRest) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile list(dir.filePath("schools.txt"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("Astral\nÉvocation\n");
    list.close();
    QFile huge(dir.filePath("huge.conf"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(SmallFile::MaxBytes + 1));  // sparse: no disk used
    huge.close();
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
    // A pipe that already holds the whole text, as `<(…)` hands one over.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "Astral\n", 7), 7);
    ::close(ends[1]);
    const QString pipe = QStringLiteral("/proc/self/fd/%1").arg(ends[0]);

    const struct {
        const char* title;
        QString path;
        Outcome outcome;
        QByteArray bytes;
        QString problem;
    } cases[] = {
        {"a file", list.fileName(), Outcome::Read, "Astral\nÉvocation\n", ""},
        {"a pipe", pipe, Outcome::Read, "Astral\n", ""},
        {"nothing there", dir.filePath("none"), Outcome::Missing, "", "No such file or directory"},
        {"a folder", dir.path(), Outcome::Refused, "", "it is a folder"},
        {"an endless device", "/dev/zero", Outcome::Refused, "", "it is a device, not a file"},
        {"a file over the limit", huge.fileName(), Outcome::Refused, "", "it is larger than 1 MiB"},
        {"a FIFO nobody writes", dir.filePath("fifo"), Outcome::Refused, "",
         "nothing came through it for 0.2 seconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const SmallFile::Result result = SmallFile::Read(c.path, 200);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.bytes, c.bytes);
        EXPECT_EQ(result.problem, c.problem);
    }
    ::close(ends[0]);
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The program System Info starts learns none of this program's settings nor
// the database client's, the library password above all, and is never one
// found through a relative PATH entry.
#include "model/ChildProgram.h"
#include "ui/about/DesktopProgramStarter.h"
#include "ui/about/SystemInfoTools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Sets an environment variable for the test's life and restores it after.
class Variable {
public:
    Variable(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_before(qgetenv(name)) {
        qputenv(name, value);
    }
    ~Variable() {
        if (m_had) {
            qputenv(m_name, m_before);
        } else {
            qunsetenv(m_name);
        }
    }
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_before;
};

struct PathCase {
    const char* path;
    QStringList folders;
};

TEST(SystemInfoSecrets, OnlyAbsolutePathFoldersAreSearched) {
    const PathCase cases[] = {
        {.path = "/usr/local/bin:.:bin::/usr/bin:", .folders = {"/usr/local/bin", "/usr/bin"}},
        {.path = ".", .folders = {}},
        {.path = "", .folders = {}},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(ChildProgram::SearchFolders(c.path), c.folders) << c.path;
    }
}

TEST(SystemInfoSecrets, TheChildEnvironmentLacksTheProgramsOwnVariables) {
    QProcessEnvironment from;
    from.insert("TW_LIBRARY_PASSWORD", "hunter2");
    from.insert("TW_LIBRARY", "/home/me/Spells.mdb");
    from.insert("TW_CONFIG", "/home/me/tw-viewer.conf");
    from.insert("TW_ANYTHING_ELSE", "x");
    // libpq's: secrets, where they are kept, and where a connection goes.
    for (const char* name : {"PGPASSWORD", "PGPASSFILE", "PGSERVICE", "PGSERVICEFILE", "PGSSLKEY",
                             "PGSSLCERT", "PGHOST", "PGUSER", "PGSYSCONFDIR", "PGSOMEDAYNEW"}) {
        from.insert(name, "secret");
    }
    from.insert("HOME", "/home/me");
    from.insert("NOT_TW_MINE", "kept");
    from.insert("PAGER", "less");
    from.insert("XDG_CURRENT_DESKTOP", "GNOME");
    from.insert("PATH", "/usr/bin:.:tools");
    const QProcessEnvironment child = ChildProgram::Environment(from);
    QStringList names = child.keys();
    names.sort();
    EXPECT_EQ(names, QStringList({"HOME", "NOT_TW_MINE", "PAGER", "PATH", "XDG_CURRENT_DESKTOP"}));
    EXPECT_EQ(child.value("PATH"), "/usr/bin");
    EXPECT_EQ(child.value("NOT_TW_MINE"), "kept");
}

class StartedTool : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // A stand-in for a system-information program: it writes down the
        // environment it was given.
        tool = dir.filePath("hardinfo");
        QFile script(tool);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nenv > \"$0.part\" && mv \"$0.part\" \"$0.env\"\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QTemporaryDir dir;
    QString tool;
};

TEST_F(StartedTool, GetsNoSettingOfTheProgram) {
    Variable path("PATH", QFile::encodeName(dir.path()) + ":/usr/bin:/bin");
    Variable password("TW_LIBRARY_PASSWORD", "never-leaves-1234");
    Variable library("TW_LIBRARY", "/somewhere/Spells.mdb");
    Variable pgPassword("PGPASSWORD", "pg-never-leaves-5678");
    Variable pgService("PGSERVICEFILE", "/home/me/.pg_service.conf");
    Variable desktop("XDG_CURRENT_DESKTOP", "KDE");
    ASSERT_EQ(SystemInfoTools::Find(), tool);
    DesktopProgramStarter starter;
    ASSERT_TRUE(starter.Start(tool));

    QFile written(tool + ".env");
    QElapsedTimer clock;
    clock.start();
    while (!written.exists() && clock.elapsed() < 20000) QThread::msleep(20);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the tool did not run";
    const QByteArray environment = written.readAll();
    EXPECT_TRUE(environment.contains("PATH=")) << environment.constData();
    EXPECT_FALSE(environment.contains("TW_")) << environment.constData();
    EXPECT_FALSE(environment.contains("never-leaves-1234"));
    EXPECT_FALSE(environment.startsWith("PG") || environment.contains("\nPG"))
        << environment.constData();
    EXPECT_FALSE(environment.contains("pg-never-leaves-5678"));
}

TEST_F(StartedTool, IsNeverFoundThroughARelativePathEntry) {
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    for (const QByteArray& relative :
         {QByteArray("."), QByteArray(""), QByteArray(":"), QByteArray("./")}) {
        Variable path("PATH", relative);
        EXPECT_TRUE(SystemInfoTools::Find().isEmpty()) << relative.constData();
        EXPECT_FALSE(DesktopProgramStarter().Start(tool)) << relative.constData();
    }
    QDir::setCurrent(before);
    EXPECT_FALSE(QFile::exists(tool + ".env")) << "the tool ran";
}

}  // namespace

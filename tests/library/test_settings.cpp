// Where the library is and its password: the settings file, then the
// environment.
#include "app/LibrarySettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Sets or clears an environment variable for the length of a scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<QByteArray> value) : m_name(name) {
        if (qEnvironmentVariableIsSet(name)) m_old = qgetenv(name);
        if (value) {
            qputenv(name, *value);
        } else {
            qunsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (m_old) {
            qputenv(m_name, *m_old);
        } else {
            qunsetenv(m_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_old;
};

struct PathCase {
    const char* title;
    std::optional<QByteArray> pathLine;  // the Path line of the file, if any
    std::optional<QByteArray> env;       // TW_LIBRARY
    QString expected;                    // %P program folder, %H home, %C current folder
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.title; }

class SettingsPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(SettingsPath, ResolvesAsDocumented) {
    const PathCase& c = GetParam();
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    QFile file(QDir(program.path()).filePath("tw-viewer.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Library]\r\nPassword=pw\r\n");
    if (c.pathLine) file.write("Path=" + *c.pathLine + "\r\n");
    file.close();
    ScopedEnv env("TW_LIBRARY", c.env);

    QString expected = c.expected;
    expected.replace("%P", QDir(program.path()).canonicalPath());
    expected.replace("%H", QDir::homePath());
    expected.replace("%C", QDir::currentPath());
    const LibrarySettings s = LibrarySettings::Load(QDir(program.path()).canonicalPath());
    EXPECT_EQ(s.path.toStdString(), QDir::cleanPath(expected).toStdString()) << c.title;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsPath,
    ::testing::Values(
        PathCase{"no Path: beside the program", std::nullopt, std::nullopt, "%P/Spells.mdb"},
        PathCase{"relative: from the file's folder", "data/My Spells.mdb", std::nullopt,
                 "%P/data/My Spells.mdb"},
        PathCase{"parent folder", "../shared/Spells.mdb", std::nullopt, "%P/../shared/Spells.mdb"},
        PathCase{"absolute", "/srv/tw/Spells.mdb", std::nullopt, "/srv/tw/Spells.mdb"},
        PathCase{"home", "~/tw/Spells.mdb", std::nullopt, "%H/tw/Spells.mdb"},
        PathCase{"TW_LIBRARY wins, from the current folder", "/srv/tw/Spells.mdb", "here/Lib.mdb",
                 "%C/here/Lib.mdb"},
        PathCase{"TW_LIBRARY absolute", std::nullopt, "/tmp/x.mdb", "/tmp/x.mdb"},
        PathCase{"empty TW_LIBRARY is no override", "a.mdb", "", "%P/a.mdb"}));

TEST(Settings, PasswordComesFromTheFileUnlessTheEnvironmentSetsIt) {
    QTemporaryDir program;
    QFile file(QDir(program.path()).filePath("tw-viewer.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Library]\nPassword=\"one, two;three\"\n");
    file.close();
    {
        ScopedEnv env("TW_LIBRARY_PASSWORD", std::nullopt);
        EXPECT_EQ(LibrarySettings::Load(program.path()).password, "one, two;three");
        // Unquoted commas make a list of the value; it comes back whole.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Library]\nPassword=a,b,c\n");
        file.close();
        EXPECT_EQ(LibrarySettings::Load(program.path()).password, "a,b,c");
    }
    {
        ScopedEnv env("TW_LIBRARY_PASSWORD", QByteArray("from-env"));
        EXPECT_EQ(LibrarySettings::Load(program.path()).password, "from-env");
    }
    {
        ScopedEnv env("TW_LIBRARY_PASSWORD", QByteArray());
        EXPECT_EQ(LibrarySettings::Load(program.path()).password, "");
    }
}

TEST(Settings, NoFileMeansTheDefaultPathAndNoPassword) {
    QTemporaryDir program;
    ScopedEnv path("TW_LIBRARY", std::nullopt);
    ScopedEnv password("TW_LIBRARY_PASSWORD", std::nullopt);
    const LibrarySettings s = LibrarySettings::Load(program.path());
    EXPECT_EQ(s.path, QDir(program.path()).filePath("Spells.mdb"));
    EXPECT_TRUE(s.password.isEmpty());
}

}  // namespace

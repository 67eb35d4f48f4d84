// SPDX-License-Identifier: GPL-3.0-or-later
// Where the library is and its password: the settings files in their order,
// then the environment.
#include "library/LibrarySettings.h"
#include "library/SettingsFile.h"
#include "library/engine/LibraryFile.h"
#include "model/TW_Error.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Sets or clears an environment variable for the length of a scope.
class ScopedEnv {
public:
    // Saves the earlier value only when the variable was set, so the destructor can tell an unset
    // variable from one set to empty. An empty optional unsets the variable; a present value, even
    // an empty QByteArray, sets it.
    ScopedEnv(const char* name, std::optional<QByteArray> value) : m_name(name) {
        if (qEnvironmentVariableIsSet(name)) m_old = qgetenv(name);
        if (value) {
            qputenv(name, *value);
        } else {
            qunsetenv(name);
        }
    }
    // Puts back the earlier state: the saved value if there was one, otherwise unsets. Destructors
    // run in reverse order of construction, so a ScopedEnv made later on the same name is undone
    // first and the outer one's state comes back.
    ~ScopedEnv() {
        if (m_old) {
            qputenv(m_name, *m_old);
        } else {
            qunsetenv(m_name);
        }
    }
    // Copying is refused because each copy would restore the variable when destroyed, and the
    // later restore would undo whatever was set in between.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Holds the pointer, not a copy of the name; every caller shown passes a string literal, which
    // outlives the object.
    const char* m_name;
    std::optional<QByteArray> m_old;
};

// Creates any missing parent folders first, then truncates an existing file. ASSERT_TRUE in a void
// helper returns only from the helper, so the calling test goes on after a failed open.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// A scratch world: a home, the XDG folders and a program folder, with the
// settings variables pointing into it and no override set.
class SettingsWorld {
public:
    // Every variable points into the temporary root. XDG_CONFIG_DIRS holds a relative entry
    // between two absolute ones, and the order tests expect only etc1 and etc2 to be searched. The
    // TW_ variables are cleared so that no outside setting reaches Load.
    SettingsWorld()
        : m_home("HOME", Dir("home")),
          m_configHome("XDG_CONFIG_HOME", Dir("config")),
          m_configDirs("XDG_CONFIG_DIRS", Dir("etc1") + ":relative/ignored:" + Dir("etc2")),
          m_dataHome("XDG_DATA_HOME", Dir("data")),
          m_config("TW_CONFIG", std::nullopt),
          m_library("TW_LIBRARY", std::nullopt),
          m_password("TW_LIBRARY_PASSWORD", std::nullopt) {}

    // Only joins onto the root and creates nothing. Load passes the "bin" folder as the program's
    // folder, so "bin/tw-viewer.conf" is the file beside the program.
    QString Path(const QString& relative) const { return m_root.filePath(relative); }
    QString Program() const { return Path(QStringLiteral("bin")); }
    LibrarySettings Load() const { return LibrarySettings::Load(Program()); }

private:
    QByteArray Dir(const char* name) const { return m_root.filePath(name).toUtf8(); }

    // Must stay declared before the ScopedEnv members: members are built in declaration order, and
    // Dir() in the initializer list reads m_root. The ScopedEnvs are also destroyed before the
    // folder is removed.
    QTemporaryDir m_root;
    ScopedEnv m_home, m_configHome, m_configDirs, m_dataHome, m_config, m_library, m_password;
};

struct PathCase {
    const char* title;
    std::optional<QByteArray> pathLine;  // the Path line of the program folder's file, if any
    std::optional<QByteArray> env;       // TW_LIBRARY
    // The tokens are replaced at run time because the root folder and the current folder differ
    // from run to run.
    QString expected;                    // %P program folder, %H home, %C current, %D data home
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.title; }

class SettingsPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(SettingsPath, ResolvesAsDocumented) {
    const PathCase& c = GetParam();
    SettingsWorld world;
    // The file uses CRLF line ends and is written even when there is no Path line. The expected
    // values hold no carriage return, so Load must drop it from a Path value.
    QByteArray text = "[Library]\r\nPassword=pw\r\n";
    if (c.pathLine) text += "Path=" + *c.pathLine + "\r\n";
    WriteFile(world.Path("bin/tw-viewer.conf"), text);
    // Made after SettingsWorld, which cleared TW_LIBRARY, so it is destroyed first and the cleared
    // state returns.
    ScopedEnv env("TW_LIBRARY", c.env);

    // For "parent folder", "%P/../shared/Spells.mdb" becomes <root>/bin/../shared/Spells.mdb, and
    // cleanPath turns it into <root>/shared/Spells.mdb, so Load must return a cleaned path.
    QString expected = c.expected;
    expected.replace("%P", world.Program());
    expected.replace("%H", world.Path("home"));
    expected.replace("%C", QDir::currentPath());
    expected.replace("%D", world.Path("data"));
    EXPECT_EQ(world.Load().path.toStdString(), QDir::cleanPath(expected).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsPath,
    ::testing::Values(
        PathCase{"no Path: the user's data folder", std::nullopt, std::nullopt,
                 "%D/tw-viewer/Spells.mdb"},
        PathCase{"empty Path: the user's data folder", "", std::nullopt, "%D/tw-viewer/Spells.mdb"},
        PathCase{"relative: from the file's folder", "data/My Spells.mdb", std::nullopt,
                 "%P/data/My Spells.mdb"},
        PathCase{"parent folder", "../shared/Spells.mdb", std::nullopt, "%P/../shared/Spells.mdb"},
        PathCase{"absolute", "/srv/tw/Spells.mdb", std::nullopt, "/srv/tw/Spells.mdb"},
        PathCase{"home", "~/tw/Spells.mdb", std::nullopt, "%H/tw/Spells.mdb"},
        PathCase{"TW_LIBRARY wins, from the current folder", "/srv/tw/Spells.mdb", "here/Lib.mdb",
                 "%C/here/Lib.mdb"},
        PathCase{"TW_LIBRARY absolute", std::nullopt, "/tmp/x.mdb", "/tmp/x.mdb"},
        PathCase{"empty TW_LIBRARY is no override", "a.mdb", "", "%P/a.mdb"}));

// With XDG_DATA_HOME unset, and again with a relative value, the default falls back to
// HOME/.local/share. The two nested ScopedEnv objects on the same name restore in reverse order.
TEST(Settings, WithoutXdgDataHomeTheLibraryIsUnderLocalShare) {
    SettingsWorld world;
    ScopedEnv data("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(world.Load().path, world.Path("home/.local/share/tw-viewer/Spells.mdb"));
    ScopedEnv relative("XDG_DATA_HOME", QByteArray("not/absolute"));
    EXPECT_EQ(world.Load().path, world.Path("home/.local/share/tw-viewer/Spells.mdb"));
}

// Each place may hold a file; each file may set the path, the password or both.
// The first file in the order that sets a key gives it.
struct OrderCase {
    const char* title;
    // Like each place field below, it holds the keys that place's file sets ('P' for Path, 'W' for
    // Password); nullptr means no file is written there.
    const char* named = nullptr;  // the file TW_CONFIG names
    const char* configHome = nullptr;
    const char* configDir1 = nullptr;
    const char* configDir2 = nullptr;
    const char* program = nullptr;
    const char* prefix = nullptr;  // ../etc/xdg/tw-viewer/ from the program's folder
    // An empty string matches no place name, so the expected value stays the default.
    const char* pathFrom;          // the place whose Path wins; "" for the default
    const char* passwordFrom;      // the place whose Password wins; "" for none
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.title; }

class SettingsOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(SettingsOrder, FirstFileThatSetsAKeyWins) {
    const OrderCase& c = GetParam();
    SettingsWorld world;
    const struct {
        const char* place;
        const char* keys;
        QString file;
    } places[] = {
        {"named", c.named, world.Path("elsewhere/my.conf")},
        {"configHome", c.configHome, world.Path("config/tw-viewer/tw-viewer.conf")},
        {"configDir1", c.configDir1, world.Path("etc1/tw-viewer/tw-viewer.conf")},
        {"configDir2", c.configDir2, world.Path("etc2/tw-viewer/tw-viewer.conf")},
        {"program", c.program, world.Path("bin/tw-viewer.conf")},
        {"prefix", c.prefix, world.Path("etc/xdg/tw-viewer/tw-viewer.conf")},
    };
    // The default when no file sets Path; the expected password stays empty when passwordFrom is
    // "".
    QString expectedPath = world.Path("data/tw-viewer/Spells.mdb");
    QString expectedPassword;
    for (const auto& p : places) {
        if (!p.keys) continue;
        QByteArray text = "[Library]\n";
        if (QByteArray(p.keys).contains('P')) text += QByteArray("Path=/") + p.place + ".mdb\n";
        if (QByteArray(p.keys).contains('W')) text += QByteArray("Password=") + p.place + "\n";
        WriteFile(p.file, text);
        if (QByteArray(p.place) == c.pathFrom)
            expectedPath = QStringLiteral("/%1.mdb").arg(p.place);
        if (QByteArray(p.place) == c.passwordFrom) expectedPassword = QString::fromUtf8(p.place);
    }
    // Set in every case, even when no named file was written, so "no file at all" also checks that
    // a missing named file is passed over.
    ScopedEnv named("TW_CONFIG", world.Path("elsewhere/my.conf").toUtf8());

    const LibrarySettings s = world.Load();
    EXPECT_EQ(s.path, expectedPath);
    EXPECT_EQ(s.password, expectedPassword);
    // The sources are the paths of the winning files, and they stay empty when the default is
    // used.
    QString pathSource;
    QString passwordSource;
    for (const auto& p : places) {
        if (QByteArray(p.place) == c.pathFrom) pathSource = p.file;
        if (QByteArray(p.place) == c.passwordFrom) passwordSource = p.file;
    }
    EXPECT_EQ(s.pathSource, pathSource);
    EXPECT_EQ(s.passwordSource, passwordSource);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsOrder,
    ::testing::Values(OrderCase{.title = "no file at all", .pathFrom = "", .passwordFrom = ""},
                      OrderCase{.title = "only beside the program",
                                .program = "PW",
                                .pathFrom = "program",
                                .passwordFrom = "program"},
                      OrderCase{.title = "only the install prefix's settings",
                                .prefix = "PW",
                                .pathFrom = "prefix",
                                .passwordFrom = "prefix"},
                      OrderCase{.title = "beside the program before the prefix's settings",
                                .program = "P",
                                .prefix = "PW",
                                .pathFrom = "program",
                                .passwordFrom = "prefix"},
                      OrderCase{.title = "system default under the program's path",
                                .configDir2 = "W",
                                .program = "PW",
                                .pathFrom = "program",
                                .passwordFrom = "configDir2"},
                      OrderCase{.title = "first config dir before the second",
                                .configDir1 = "W",
                                .configDir2 = "PW",
                                .pathFrom = "configDir2",
                                .passwordFrom = "configDir1"},
                      OrderCase{.title = "the user's file before the system's",
                                .configHome = "P",
                                .configDir1 = "PW",
                                .pathFrom = "configHome",
                                .passwordFrom = "configDir1"},
                      OrderCase{.title = "TW_CONFIG before all",
                                .named = "PW",
                                .configHome = "PW",
                                .configDir1 = "PW",
                                .program = "PW",
                                .pathFrom = "named",
                                .passwordFrom = "named"}));

// The variables beat the user's file. A TW_LIBRARY_PASSWORD that is set but empty still counts,
// giving an empty password with the variable's name as its source. An empty TW_LIBRARY, by
// contrast, is treated as no override in the path cases.
TEST(Settings, VariablesOverrideEveryFileAndSayWhereTheyCameFrom) {
    SettingsWorld world;
    WriteFile(world.Path("config/tw-viewer/tw-viewer.conf"), "[Library]\nPath=/a\nPassword=b\n");
    ScopedEnv library("TW_LIBRARY", QByteArray("/from/env.mdb"));
    ScopedEnv password("TW_LIBRARY_PASSWORD", QByteArray());
    const LibrarySettings s = world.Load();
    EXPECT_EQ(s.path, "/from/env.mdb");
    EXPECT_EQ(s.pathSource, "TW_LIBRARY");
    EXPECT_EQ(s.password, "");
    EXPECT_EQ(s.passwordSource, "TW_LIBRARY_PASSWORD");
}

// Checks that a leading BOM is skipped and that ';' and '#' lines are comments even after blanks.
// Keys before any section are stored bare, and the key is trimmed but the value keeps the blank
// after '=' (" /lib.mdb"). A later duplicate wins, a section name is trimmed ("[ Other ]" gives
// "Other"), a line without '=' is ignored, and a last line with no newline is still read.
TEST(SettingsFileFormat, ReadsSectionsKeysAndWholeLineComments) {
    const SettingsFile f = SettingsFile::Parse(
        "\xEF\xBB\xBF; a comment\r\n"
        "  # another = comment\n"
        "Top=level\n"
        "[Library]\r\n"
        "  Path = /lib.mdb\r\n"
        "no equals sign\n"
        "Password=first\n"
        "Password=last\n"
        "[ Other ]\n"
        "Password=other");
    EXPECT_EQ(f.Value("Top"), "level");
    EXPECT_EQ(f.Value("Library/Path"), " /lib.mdb");
    EXPECT_EQ(f.Value("Library/Password"), "last");
    EXPECT_EQ(f.Value("Other/Password"), "other");
    EXPECT_EQ(f.Value("; a comment"), std::nullopt);
    EXPECT_EQ(f.Value("# another"), std::nullopt);
    EXPECT_EQ(f.Value("Library/no equals sign"), std::nullopt);
}

// The password is the text after "Password=" to the end of its line: the
// library made with it opens in the sqlcipher shell keyed with that text.
struct PasswordCase {
    const char* title;
    const char* written;  // UTF-8, as in the file
};

void PrintTo(const PasswordCase& c, std::ostream* os) { *os << c.title; }

class PasswordAsWritten : public ::testing::TestWithParam<PasswordCase> {};

// Writes the password raw after "Password=", checks that it loads byte for byte, creates a library
// keyed with it, then opens that library with the sqlcipher shell.
TEST_P(PasswordAsWritten, KeysTheLibrary) {
    const QByteArray written(GetParam().written);
    SettingsWorld world;
    WriteFile(world.Path("bin/tw-viewer.conf"), "[Library]\r\nPassword=" + written + "\r\n");
    ScopedEnv library("TW_LIBRARY", world.Path("Spells.mdb").toUtf8());

    const LibrarySettings settings = world.Load();
    ASSERT_EQ(settings.password.toUtf8(), written);
    // Runs before the shell lookup, so the library is created even in runs where the shell check
    // is skipped.
    LibraryFile::Create(settings, {QStringLiteral("Abjuration")});

    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (shell.isEmpty()) GTEST_SKIP() << "no sqlcipher shell";
    QProcess p;
    p.start(shell, {settings.path});
    QByteArray quoted = written;
    quoted.replace('\'', "''");
    // The output must be exactly "1\n", meaning the key opened the file and the Spells table is
    // there; any other output, such as from a wrong key, fails the check.
    p.write("PRAGMA key = '" + quoted +
            "';\nSELECT count(*) FROM sqlite_master WHERE name = 'Spells';\n");
    p.closeWriteChannel();
    // The limit is 60 seconds.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.readAllStandardOutput(), "1\n") << p.readAllStandardError().toStdString();
}

// The name generator uses each title as the test name, and gtest allows only letters, digits and
// underscores in names, so these titles are written as single words.
INSTANTIATE_TEST_SUITE_P(
    Characters, PasswordAsWritten,
    ::testing::Values(PasswordCase{"Semicolon", "pass;word"},
                      PasswordCase{"LeadingSemicolon", ";pass"},
                      PasswordCase{"Hash", "#not a comment"},
                      PasswordCase{"Backslashes", "C:\\new\\table\\\\"},
                      PasswordCase{"DoubleQuotes", "\"quoted\""},
                      PasswordCase{"SingleQuote", "it's"}, PasswordCase{"Commas", "one, two,three"},
                      PasswordCase{"BlanksAtBothEnds", "  spaced out\t "},
                      PasswordCase{"LeadingAt", "@Variant(abc)"},
                      PasswordCase{"EqualsAndBrackets", "=[Library]="},
                      PasswordCase{"Utf8", "wyv\xC3\xA9rn \xE2\x80\x93 \xE2\x9C\x93"}),
    [](const ::testing::TestParamInfo<PasswordCase>& p) { return std::string(p.param.title); });

// A settings file the user named that is no settings file is said, never
// read without end or passed over; a missing one is passed over as before.
TEST(Settings, ANamedFileThatIsNoSettingsFileIsRefused) {
    SettingsWorld world;
    QFile huge(world.Path("huge.conf"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // Sets the size one byte over 1 MiB: (1 << 20) + 1 = 1048577 bytes, so a limit of exactly 1
    // MiB refuses this file.
    ASSERT_TRUE(huge.resize((qint64(1) << 20) + 1));  // sparse: no disk used
    huge.close();
    const struct {
        const char* title;
        QString named;
        const char* problem;  // nullptr: loads
    } cases[] = {
        {"missing", world.Path("none.conf"), nullptr},
        {"an endless device", "/dev/zero", "it is a device, not a file"},
        {"over the limit", huge.fileName(), "it is larger than 1 MiB"},
        {"a folder", world.Path("bin"), "it is a folder"},
    };
    // Created after the cases are built, because Path() creates nothing; without this line, the "a
    // folder" case would name a path that does not exist.
    QDir().mkpath(world.Path("bin"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Destroyed at the end of each loop pass, so TW_CONFIG returns to unset before the next
        // case.
        ScopedEnv named("TW_CONFIG", c.named.toUtf8());
        if (!c.problem) {
            EXPECT_NO_THROW(world.Load());
            continue;
        }
        // A Load that returns counts as a failure, and a TW_Error must match word for word. For
        // "over the limit" the message is: Cannot read the settings file "<root>/huge.conf": it is
        // larger than 1 MiB.
        try {
            world.Load();
            ADD_FAILURE() << "loaded";
        } catch (const TW_Error& e) {
            EXPECT_EQ(e.Description(), QStringLiteral("Cannot read the settings file \"%1\": %2.")
                                           .arg(c.named, QString::fromUtf8(c.problem)));
        }
    }
}

}  // namespace

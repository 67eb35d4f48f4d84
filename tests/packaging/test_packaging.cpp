// SPDX-License-Identifier: GPL-3.0-or-later
// What `cmake --install` puts into a prefix, checked with the tools the desktop
// itself uses to read it.
#include "PrivateBus.h"
#include "ProcessRun.h"
#include "QStringPrinter.h"
#include "TestLibrary.h"
#include "library/LibrarySettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <sys/types.h>
#include <csignal>
#include <memory>
#include <ostream>
#include <string>

namespace {

// Installed file names are formed from this id with arg(), as in share/applications/<id>.desktop.
const QString AppId = QStringLiteral("org.tomewright.TW_Viewer");

std::string Text(const QByteArray& bytes) { return bytes.toStdString(); }

// An unreadable or missing file gives an empty string, so callers see their checks fail rather
// than an error.
QString ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
}

// The value of a key in a desktop-entry style file (first group only has keys here).
QString EntryValue(const QString& path, const QString& key) {
    // Matching the key with its '=' skips other keys that share its start. For example, "Name"
    // does not match "Name[de]=Ansicht", and "Exec" does not match "TryExec=". The first matching
    // line wins, and a missing key gives an empty string.
    const QStringList lines = ReadFile(path).split(u'\n');
    for (const QString& line : lines) {
        if (line.startsWith(key + u'=')) return line.mid(key.size() + 1);
    }
    return QString();
}

// The build is installed once per suite into a temporary prefix with cmake --install, and each
// test reads the files there. TW_CMAKE and TW_BUILD_DIR come from the build.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A blank in the prefix: every installed file that names a path must still work.
        s_prefix =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tw prefix XXXXXX"));
        ASSERT_TRUE(s_prefix->isValid());
        s_install = ProcessRun::Run(QStringLiteral(TW_CMAKE),
                                    {QStringLiteral("--install"), QStringLiteral(TW_BUILD_DIR),
                                     QStringLiteral("--prefix"), s_prefix->path()});
    }
    static void TearDownTestSuite() { s_prefix.reset(); }

    // The install result is checked in each test's SetUp, so every test of a suite stops with
    // cmake's stderr if the install failed.
    void SetUp() override { ASSERT_EQ(s_install.exitCode, 0) << Text(s_install.err); }

    static QString Path(const QString& relative) { return s_prefix->filePath(relative); }

    static std::unique_ptr<QTemporaryDir> s_prefix;
    static ProcessRun s_install;
};

std::unique_ptr<QTemporaryDir> Installed::s_prefix;
ProcessRun Installed::s_install;

// --- Files in their places -------------------------------------------------

struct InstalledFile {
    // A path relative to the install prefix.
    const char* path;
    // Whether the file must carry the executable bit; data files must not.
    bool executable;
};

// gtest uses PrintTo to show a parameter, so a failing case is reported by its path rather than as
// raw bytes.
void PrintTo(const InstalledFile& file, std::ostream* os) { *os << file.path; }

class InstalledFiles : public Installed, public ::testing::WithParamInterface<InstalledFile> {};

TEST_P(InstalledFiles, AreInPlace) {
    const QFileInfo info(Path(QString::fromUtf8(GetParam().path)));
    // ASSERT here keeps the size and executable checks from running on a missing file.
    ASSERT_TRUE(info.isFile()) << GetParam().path;
    EXPECT_GT(info.size(), 0);
    EXPECT_EQ(info.isExecutable(), GetParam().executable) << GetParam().path;
}

// Unlike the package, the prefix holds the man pages uncompressed; the validators below read them
// directly.
INSTANTIATE_TEST_SUITE_P(
    Prefix, InstalledFiles,
    ::testing::Values(
        InstalledFile{"bin/tw-viewer", true}, InstalledFile{"bin/tw-library", true},
        InstalledFile{"etc/xdg/tw-viewer/tw-viewer.conf", false},
        InstalledFile{"share/applications/org.tomewright.TW_Viewer.desktop", false},
        InstalledFile{"share/metainfo/org.tomewright.TW_Viewer.metainfo.xml", false},
        InstalledFile{"share/mime/packages/org.tomewright.TW_Viewer.xml", false},
        InstalledFile{"share/icons/hicolor/scalable/apps/org.tomewright.TW_Viewer.svg", false},
        InstalledFile{"share/dbus-1/interfaces/org.tomewright.TW_Viewer._Application.xml", false},
        InstalledFile{"share/dbus-1/interfaces/org.tomewright.TW_Viewer._CViewer.xml", false},
        InstalledFile{"share/dbus-1/services/org.tomewright.TW_Viewer.service", false},
        InstalledFile{"share/man/man1/tw-viewer.1", false},
        InstalledFile{"share/man/man1/tw-library.1", false},
        InstalledFile{"share/bash-completion/completions/tw-library", false},
        InstalledFile{"share/zsh/vendor-completions/_tw-library", false},
        InstalledFile{"share/fish/vendor_completions.d/tw-library.fish", false}));

TEST_F(Installed, ProgramsFolderHoldsOnlyThePrograms) {
    // QDir's default name order gives this alphabetical list; any other entry in bin fails the
    // test.
    EXPECT_EQ(QDir(Path(QStringLiteral("bin"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("tw-library"), QStringLiteral("tw-viewer")}));
}

// The man pages name the files of the prefix they were installed to.
TEST_F(Installed, ManPagesNameTheInstalledSettings) {
    for (const char* page : {"share/man/man1/tw-viewer.1", "share/man/man1/tw-library.1"}) {
        const QString text = ReadFile(Path(QString::fromUtf8(page)));
        // The path the page must name is under this run's prefix, which contains a blank. The full
        // absolute path, blank included, must appear in the page's text.
        EXPECT_TRUE(text.contains(Path(QStringLiteral("etc/xdg/tw-viewer/tw-viewer.conf"))))
            << page;
        EXPECT_FALSE(text.contains(QStringLiteral("/usr/local"))) << page;
    }
}

class IconSizes : public Installed, public ::testing::WithParamInterface<int> {};

TEST_P(IconSizes, AreDrawnAtTheirSize) {
    const int size = GetParam();
    // Both %1s take the size before %2 takes the id. A size of 48 gives
    // share/icons/hicolor/48x48/apps/<id>.png.
    const QImage image(
        Path(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(AppId)));
    // QImage is null when the file is missing or cannot be decoded.
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(size, size));
    EXPECT_TRUE(image.hasAlphaChannel());
    // Drawn, not blank: the middle of the cover is opaque.
    EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
}

// Each size runs as its own test, so a missing size is reported by its number.
INSTANTIATE_TEST_SUITE_P(Hicolor, IconSizes, ::testing::Values(16, 24, 32, 48, 64, 128, 256));

// --- Each file passes its format's validator -------------------------------

struct Validation {
    const char* name;
    const char* program;
    QStringList arguments;  // "@" stands for the installed file, "%" for the test sources
    // The file to validate, relative to the prefix; it is the value '@' is replaced with.
    const char* file;
};

void PrintTo(const Validation& v, std::ostream* os) { *os << v.name; }

class Validators : public Installed, public ::testing::WithParamInterface<Validation> {};

// Each argument has its placeholders substituted in turn. "%/dbus-introspect.rng" becomes the
// TW_PACKAGING_TESTS folder followed by /dbus-introspect.rng, and "@" becomes the file's full path
// in the prefix.
TEST_P(Validators, AcceptTheInstalledFile) {
    const Validation& v = GetParam();
    QStringList arguments;
    for (const QString& argument : v.arguments) {
        QString a = argument;
        a.replace(u'@', Path(QString::fromUtf8(v.file)));
        a.replace(u'%', QStringLiteral(TW_PACKAGING_TESTS));
        arguments << a;
    }
    const ProcessRun run = ProcessRun::Run(QString::fromUtf8(v.program), arguments);
    EXPECT_EQ(run.exitCode, 0) << Text(run.out + run.err);
    // Warnings count as failures too; xmllint reports success on stderr.
    QByteArray err = run.err.trimmed();
    const QByteArray validates = Path(QString::fromUtf8(v.file)).toUtf8() + " validates";
    if (err == validates) err.clear();
    EXPECT_EQ(Text(err), "");
}

// The last argument names each case after its name field, so results read as
// Prefix/Validators.AcceptTheInstalledFile/Metainfo. groff runs with -ww for all warnings and -z
// to discard output; lexgrog must find each page's name line.
INSTANTIATE_TEST_SUITE_P(
    Prefix, Validators,
    ::testing::Values(
        Validation{"DesktopEntry",
                   "desktop-file-validate",
                   {"@"},
                   "share/applications/org.tomewright.TW_Viewer.desktop"},
        Validation{"Metainfo",
                   "appstreamcli",
                   {"validate", "--no-net", "--strict", "@"},
                   "share/metainfo/org.tomewright.TW_Viewer.metainfo.xml"},
        Validation{"MimePackage",
                   "xmllint",
                   {"--nonet", "--noout", "--relaxng", "%/shared-mime-info.rng", "@"},
                   "share/mime/packages/org.tomewright.TW_Viewer.xml"},
        Validation{"ApplicationInterface",
                   "xmllint",
                   {"--nonet", "--noout", "--relaxng", "%/dbus-introspect.rng", "@"},
                   "share/dbus-1/interfaces/org.tomewright.TW_Viewer._Application.xml"},
        Validation{"CViewerInterface",
                   "xmllint",
                   {"--nonet", "--noout", "--relaxng", "%/dbus-introspect.rng", "@"},
                   "share/dbus-1/interfaces/org.tomewright.TW_Viewer._CViewer.xml"},
        Validation{"ViewerManPage",
                   "groff",
                   {"-man", "-t", "-ww", "-z", "@"},
                   "share/man/man1/tw-viewer.1"},
        Validation{"LibraryManPage",
                   "groff",
                   {"-man", "-t", "-ww", "-z", "@"},
                   "share/man/man1/tw-library.1"},
        Validation{"ViewerManPageName", "lexgrog", {"@"}, "share/man/man1/tw-viewer.1"},
        Validation{"LibraryManPageName", "lexgrog", {"@"}, "share/man/man1/tw-library.1"}),
    [](const ::testing::TestParamInfo<Validation>& p) { return std::string(p.param.name); });

// --- What the files say ----------------------------------------------------

TEST_F(Installed, DesktopEntryOpensBothExchangeFilesWithTheViewer) {
    const QString entry = Path(QStringLiteral("share/applications/%1.desktop").arg(AppId));
    // Exec passes one file through %f, so a file manager starts one viewer per opened file.
    EXPECT_EQ(EntryValue(entry, QStringLiteral("Exec")), QStringLiteral("tw-viewer %f"));
    // The class X11 windows of the program carry (Qt takes it from the program's name).
    EXPECT_EQ(EntryValue(entry, QStringLiteral("StartupWMClass")), QStringLiteral("tw-viewer"));
    // Both exchange types, each ended by a semicolon as desktop-entry lists are, in this order.
    EXPECT_EQ(EntryValue(entry, QStringLiteral("MimeType")),
              QStringLiteral("application/x-tomewright-spell;application/x-tomewright-spellbook;"));
    // The icon it names is the one installed in the theme.
    const QString icon = EntryValue(entry, QStringLiteral("Icon"));
    // The Icon value is a bare name that must resolve to the scalable SVG installed in the
    // prefix's hicolor theme.
    EXPECT_TRUE(QFileInfo::exists(
        Path(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(icon))));
}

TEST_F(Installed, ServiceFileStartsTheInstalledViewerForAutomation) {
    // Name must equal the id, because the bus activates a service by that name. The quotes around
    // the Exec path keep the prefix's blank inside one argument.
    const QString service = Path(QStringLiteral("share/dbus-1/services/%1.service").arg(AppId));
    EXPECT_EQ(EntryValue(service, QStringLiteral("Name")), AppId);
    EXPECT_EQ(EntryValue(service, QStringLiteral("Exec")),
              u'\'' + Path(QStringLiteral("bin/tw-viewer")) + QStringLiteral("' -Embedding"));
}

TEST_F(Installed, ServiceFileLetsAClientStartTheInstalledViewer) {
    const TestLibrary library(
        TestLibrary::Options{.password = TestLibrary::Password::SettingsDefault});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TW_LIBRARY"), library.Settings().path);
    // The bus is given the prefix's services folder and an environment where the viewer runs
    // offscreen on the test library. Calling Show on the id therefore makes the bus start whatever
    // program the service file names.
    PrivateBus bus(Path(QStringLiteral("share/dbus-1/services")), env);
    ASSERT_TRUE(bus.IsRunning());

    const ProcessRun show =
        ProcessRun::Run(QStringLiteral("gdbus"),
                        {QStringLiteral("call"), QStringLiteral("--address"), bus.Address(),
                         QStringLiteral("--dest"), AppId, QStringLiteral("--object-path"),
                         QStringLiteral("/Application"), QStringLiteral("--method"),
                         QStringLiteral("org.tomewright.TW_Viewer._Application.Show")});
    const qint64 pid = bus.OwnerPid(AppId);
    // The /proc link is read before the kill, while the process still exists, to learn which
    // binary the bus actually ran.
    const QString program = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    // The viewer the bus started is this test's to end.
    if (pid != 0) ::kill(static_cast<pid_t>(pid), SIGTERM);

    EXPECT_EQ(show.exitCode, 0) << Text(show.err);
    EXPECT_EQ(show.out.trimmed(), QByteArray("()"));
    // canonicalFilePath resolves links and the prefix path itself, so it compares like for like
    // with the absolute /proc link target.
    EXPECT_EQ(program, QFileInfo(Path(QStringLiteral("bin/tw-viewer"))).canonicalFilePath());
}

TEST_F(Installed, SettingsPutTheLibraryInTheUsersDataFolder) {
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    // HOME points at an empty folder, and every variable that could override the defaults is
    // removed. Only the settings files decide the result.
    qputenv("HOME", home.path().toUtf8());
    for (const char* name :
         {"TW_CONFIG", "TW_LIBRARY", "TW_LIBRARY_PASSWORD", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        qunsetenv(name);
    }
    // The installed programs find their prefix's settings even where the
    // system's folders do not name them.
    qputenv("XDG_CONFIG_DIRS", home.filePath(QStringLiteral("none")).toUtf8());
    // Load is given each program folder: the installed one under the prefix and the build's own.
    const LibrarySettings installed = LibrarySettings::Load(Path(QStringLiteral("bin")));
    const LibrarySettings built = LibrarySettings::Load(QStringLiteral(TW_BIN_DIR));
    qputenv("HOME", oldHome);
    qunsetenv("XDG_CONFIG_DIRS");

    // With no Path key in the installed settings, the library falls to the default per-user data
    // folder under the temporary HOME.
    EXPECT_EQ(installed.path, home.path() + QStringLiteral("/.local/share/tw-viewer/Spells.mdb"));
    // The password must be traced to the prefix's own settings file, even though XDG_CONFIG_DIRS
    // points elsewhere.
    EXPECT_EQ(installed.passwordSource, Path(QStringLiteral("etc/xdg/tw-viewer/tw-viewer.conf")));
    // The build keeps its library beside its programs.
    EXPECT_EQ(built.path, QStringLiteral(TW_BIN_DIR "/Spells.mdb"));
    // The same library password as the programs of the build.
    EXPECT_FALSE(installed.password.isEmpty());
    EXPECT_EQ(installed.password, built.password);
}

// The MIME package, compiled as the desktop compiles it, types files by name and
// by their first line, as plain-text sub-classes.
struct Typing {
    const char* name;
    QByteArray content;
    const char* mimeType;
};

void PrintTo(const Typing& t, std::ostream* os) { *os << t.name; }

class MimeTyping : public Installed, public ::testing::WithParamInterface<Typing> {
protected:
    static void SetUpTestSuite() {
        // The derived SetUpTestSuite hides the base one, so it must call it to get the install.
        // The MIME file copied below comes from that prefix.
        Installed::SetUpTestSuite();
        s_data = std::make_unique<QTemporaryDir>();
        const QString packages = s_data->filePath(QStringLiteral("mime/packages"));
        // update-mime-database reads source files from the packages folder inside the database
        // folder it is given, so the copy must sit at mime/packages.
        QDir().mkpath(packages);
        QFile::copy(s_prefix->filePath(QStringLiteral("share/mime/packages/%1.xml").arg(AppId)),
                    packages + QStringLiteral("/%1.xml").arg(AppId));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_DIRS"), s_data->path());
        // The database is built in a private folder from this one package, so the results cannot
        // depend on MIME data installed on the machine.
        s_update = ProcessRun::Run(QStringLiteral("update-mime-database"),
                                   {s_data->filePath(QStringLiteral("mime"))}, env);
    }
    static void TearDownTestSuite() {
        // Teardown runs in reverse order of setup: the database first, then the prefix.
        s_data.reset();
        Installed::TearDownTestSuite();
    }

    static std::unique_ptr<QTemporaryDir> s_data;
    static ProcessRun s_update;
};

std::unique_ptr<QTemporaryDir> MimeTyping::s_data;
ProcessRun MimeTyping::s_update;

TEST_P(MimeTyping, TypesTheFile) {
    ASSERT_EQ(s_update.exitCode, 0);
    // Empty stderr is required as well as exit 0, so a warning about the package's XML fails every
    // typing case.
    ASSERT_EQ(Text(s_update.err), "");
    QTemporaryDir files;
    const QString path = files.filePath(QString::fromUtf8(GetParam().name));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().content);
    file.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Pointing both data variables at the private folder makes gio read only the database built
    // for this suite.
    env.insert(QStringLiteral("XDG_DATA_HOME"), s_data->path());
    env.insert(QStringLiteral("XDG_DATA_DIRS"), s_data->path());
    const ProcessRun run = ProcessRun::Run(QStringLiteral("gio"),
                                           {QStringLiteral("info"), QStringLiteral("-a"),
                                            QStringLiteral("standard::content-type"), path},
                                           env);
    ASSERT_EQ(run.exitCode, 0) << Text(run.err);
    EXPECT_TRUE(run.out.contains(QByteArray("standard::content-type: ") + GetParam().mimeType))
        << Text(run.out);
}

TEST_F(MimeTyping, BothTypesAreSubClassesOfPlainText) {
    // update-mime-database writes one "type parent" pair per line to this file.
    const QString subclasses = ReadFile(s_data->filePath(QStringLiteral("mime/subclasses")));
    EXPECT_TRUE(subclasses.contains(QStringLiteral("application/x-tomewright-spell text/plain")));
    EXPECT_TRUE(
        subclasses.contains(QStringLiteral("application/x-tomewright-spellbook text/plain")));
}

// The first line marks an exchange file, and the lines end in CRLF. The same content serves both
// file kinds, so only the name tells them apart.
const QByteArray Exchange = "For Tomewright Use Only\r\n0\r\n";

// The last case has only the start of the marking line and no known name, so it must fall back to
// text/plain.
INSTANTIATE_TEST_SUITE_P(
    Files, MimeTyping,
    ::testing::Values(Typing{"Arcane.spel", Exchange, "application/x-tomewright-spell"},
                      Typing{"Maelle.sbok", Exchange, "application/x-tomewright-spellbook"},
                      // The name decides over the first line.
                      Typing{"Notes.sbok", "Notes\n", "application/x-tomewright-spellbook"},
                      // Without a known name, the first line still marks an exchange file.
                      Typing{"exported", Exchange, "application/x-tomewright-spell"},
                      Typing{"notes", "For Tomewright\n", "text/plain"}),
    [](const ::testing::TestParamInfo<Typing>& p) {
        // gtest allows only letters, digits and underscores in parameter names, so "Arcane.spel"
        // becomes "Arcane_spel".
        std::string name = p.param.name;
        for (char& c : name) {
            if (c == '.') c = '_';
        }
        return name;
    });

}  // namespace

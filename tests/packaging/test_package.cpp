// SPDX-License-Identifier: GPL-3.0-or-later
// The Debian package: what it holds, unpacked with dpkg -x, and, when the tests
// run as root, the package installed, used by an ordinary user and removed.
#include "ProcessRun.h"
#include "model/Version.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>
#include <memory>
#include <string>

namespace {

// The package under test, named by the build through the TW_DEB definition; every test here reads
// this one file and none of them builds it.
const QString Deb = QStringLiteral(TW_DEB);
// The application id that several installed file names are built from with arg(), for example the
// D-Bus service file's name.
const QString AppId = QStringLiteral("org.tomewright.TW_Viewer");

std::string Text(const QByteArray& bytes) { return bytes.toStdString(); }

// The child's exit code is checked with EXPECT, not ASSERT. A failed command is recorded with its
// full command line and stderr, but the result is still returned, so the caller goes on checking
// whatever output there is.
ProcessRun Must(const QString& program, const QStringList& arguments) {
    ProcessRun run = ProcessRun::Run(program, arguments);
    EXPECT_EQ(run.exitCode, 0) << program.toStdString() << " " << arguments.join(' ').toStdString()
                               << ": " << Text(run.err);
    return run;
}

// dpkg-deb -f prints a single control field followed by a newline. Trimming the output lets it
// compare directly with a literal such as "tw-viewer" or with TW_VERSION.
QByteArray Field(const char* name) {
    return Must(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), Deb, QString::fromUtf8(name)})
        .out.trimmed();
}

// Each test of this suite reads the one tree that SetUpTestSuite unpacked. Paths are given
// relative to the file system root, as in "usr/bin/tw-viewer".
class Unpacked : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_root = std::make_unique<QTemporaryDir>();
        // The extraction result is stored rather than asserted here. SetUp then checks it, so each
        // test of the suite stops with dpkg-deb's stderr when unpacking failed.
        s_unpack = ProcessRun::Run(QStringLiteral("dpkg-deb"),
                                   {QStringLiteral("-x"), Deb, s_root->path()});
    }
    // Resetting the pointer destroys the QTemporaryDir, which deletes the unpacked tree with it.
    static void TearDownTestSuite() { s_root.reset(); }
    void SetUp() override { ASSERT_EQ(s_unpack.exitCode, 0) << Text(s_unpack.err); }

    // An empty relative path names the unpack root itself; HoldsEveryFileInItsPlace relies on this
    // to list the top level.
    static QString Path(const QString& relative) { return s_root->filePath(relative); }
    static QByteArray Read(const QString& relative) {
        QFile file(Path(relative));
        // A file that cannot be opened reads as empty. A missing file therefore shows up as a
        // failed contains() check, not as an error of its own.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static std::unique_ptr<QTemporaryDir> s_root;
    static ProcessRun s_unpack;
};

std::unique_ptr<QTemporaryDir> Unpacked::s_root;
ProcessRun Unpacked::s_unpack;

TEST_F(Unpacked, HoldsEveryFileInItsPlace) {
    const char* const files[] = {
        "usr/bin/tw-viewer",
        "usr/bin/tw-library",
        "etc/xdg/tw-viewer/tw-viewer.conf",
        "usr/share/applications/org.tomewright.TW_Viewer.desktop",
        "usr/share/metainfo/org.tomewright.TW_Viewer.metainfo.xml",
        "usr/share/mime/packages/org.tomewright.TW_Viewer.xml",
        "usr/share/icons/hicolor/scalable/apps/org.tomewright.TW_Viewer.svg",
        "usr/share/icons/hicolor/48x48/apps/org.tomewright.TW_Viewer.png",
        "usr/share/dbus-1/services/org.tomewright.TW_Viewer.service",
        "usr/share/dbus-1/interfaces/org.tomewright.TW_Viewer._Application.xml",
        "usr/share/dbus-1/interfaces/org.tomewright.TW_Viewer._CViewer.xml",
        "usr/share/man/man1/tw-viewer.1.gz",
        "usr/share/man/man1/tw-library.1.gz",
        "usr/share/bash-completion/completions/tw-library",
        "usr/share/zsh/vendor-completions/_tw-library",
        "usr/share/fish/vendor_completions.d/tw-library.fish",
        "usr/share/doc/tw-viewer/copyright",
        "usr/share/doc/tw-viewer/changelog.gz",
    };
    // Each listed path must be a regular file with at least one byte. Streaming the path into the
    // failure names the file that is missing or empty.
    for (const char* file : files) {
        const QFileInfo info(Path(QString::fromUtf8(file)));
        EXPECT_TRUE(info.isFile() && info.size() > 0) << file;
    }
    // QDir sorts entries by name by default, so the expected list is alphabetical. Any third entry
    // in usr/bin, including a helper or a link, fails this check.
    EXPECT_EQ(
        QDir(Path(QStringLiteral("usr/bin"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList({QStringLiteral("tw-library"), QStringLiteral("tw-viewer")}));
    // The package may unpack into etc and usr only. Anything placed at the top level, or under
    // another root folder, shows up here.
    EXPECT_EQ(QDir(Path(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("etc"), QStringLiteral("usr")}));
}

TEST_F(Unpacked, FilesNameTheInstalledPaths) {
    // The surrounding newlines pin the Exec key as a whole line. The viewer must be started from
    // its installed absolute path, quoted, with -Embedding as its one argument.
    EXPECT_TRUE(Read(QStringLiteral("usr/share/dbus-1/services/%1.service").arg(AppId))
                    .contains("\nExec='/usr/bin/tw-viewer' -Embedding\n"));
    // The man pages are gzipped in the package, so zcat reads the text that the checks below
    // search.
    const ProcessRun man =
        Must(QStringLiteral("zcat"), {Path(QStringLiteral("usr/share/man/man1/tw-library.1.gz"))});
    EXPECT_TRUE(man.out.contains("/etc/xdg/tw-viewer/tw-viewer.conf"));
    // No /usr/local may remain, so the page names only paths under /usr and /etc, where the
    // package puts its files.
    EXPECT_FALSE(man.out.contains("/usr/local"));
    const QByteArray metainfo =
        Read(QStringLiteral("usr/share/metainfo/%1.metainfo.xml").arg(AppId));
    // TW_VERSION is a string literal spliced in at compile time. The metainfo's release entry must
    // therefore carry exactly the version of this build.
    EXPECT_TRUE(metainfo.contains("<release version=\"" TW_VERSION "\""));
    // One licence, said the same way to software centres and to dpkg.
    EXPECT_TRUE(metainfo.contains("<project_license>GPL-3.0-or-later</project_license>"));
    const QByteArray copyright = Read(QStringLiteral("usr/share/doc/tw-viewer/copyright"));
    EXPECT_TRUE(
        copyright.contains("\nFiles: *\nCopyright: 2026 TW Viewer Developers\nLicense: GPL-3+\n"));
    EXPECT_TRUE(copyright.contains("/usr/share/common-licenses/GPL-3"));
    // The installed default names no library, so each user's lands in their data folder.
    const QByteArray settings = Read(QStringLiteral("etc/xdg/tw-viewer/tw-viewer.conf"));
    // The settings file must set a Password key; the key is matched only at the start of a line.
    EXPECT_TRUE(settings.contains("\nPassword="));
    EXPECT_FALSE(settings.contains("\nPath="));
}

TEST(Package, ControlFieldsComeFromTheBuild) {
    EXPECT_EQ(Field("Package"), "tw-viewer");
    EXPECT_EQ(Field("Version"), TW_VERSION);
    // The Architecture field must equal what dpkg reports for this machine. The file name must
    // follow name_version_arch.deb. For example, version 1.2 on amd64 gives
    // tw-viewer_1.2_amd64.deb.
    const QByteArray arch =
        Must(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).out.trimmed();
    EXPECT_EQ(Field("Architecture"), arch);
    EXPECT_EQ(QFileInfo(Deb).fileName(),
              QStringLiteral("tw-viewer_%1_%2.deb").arg(TW_VERSION, QString::fromUtf8(arch)));
    // Computed from the binaries' libraries, not written by hand.
    const QByteArray depends = Field("Depends");
    for (const char* library :
         {"libsqlcipher0", "libqt6core6", "libqt6widgets6", "libqt6dbus6", "libc6"}) {
        // Each name is a substring test on the whole Depends field, so a version constraint or an
        // alternative after the name still passes.
        EXPECT_TRUE(depends.contains(library)) << library << " in " << Text(depends);
    }
    // The settings file is the only conffile. dpkg keeps a local edit to it on upgrade and removes
    // it on purge, which the installed test below relies on.
    EXPECT_EQ(
        Must(QStringLiteral("dpkg-deb"), {QStringLiteral("-I"), Deb, QStringLiteral("conffiles")})
            .out,
        "/etc/xdg/tw-viewer/tw-viewer.conf\n");
    // No maintainer scripts: the platform's file triggers refresh its caches.
    const QByteArray info = Must(QStringLiteral("dpkg-deb"), {QStringLiteral("-I"), Deb}).out;
    for (const char* script : {"preinst", "postinst", "prerm", "postrm"}) {
        // A blank on both sides of each name keeps it from matching as part of a longer word in
        // the dpkg-deb -I listing.
        EXPECT_FALSE(info.contains(QByteArray(" ") + script + " ")) << script;
    }
}

TEST(Package, LintianFindsNoErrorOrWarning) {
    // A tag display limit of 0 lifts the cap, so every occurrence of each tag is printed and can
    // be checked below.
    const ProcessRun lintian =
        ProcessRun::Run(QStringLiteral("lintian"),
                        {QStringLiteral("--tag-display-limit"), QStringLiteral("0"), Deb});
    // An exit code of -1 is taken to mean that lintian could not be run. The test is then skipped
    // rather than failed.
    if (lintian.exitCode == -1) GTEST_SKIP() << "lintian is not installed";
    EXPECT_EQ(lintian.exitCode, 0) << Text(lintian.out);
    // Lintian's exit code alone is not trusted. Any line tagged E: or W: fails the test, while
    // lines with other tags, such as I:, are allowed.
    for (const QByteArray& line : lintian.out.split('\n')) {
        EXPECT_FALSE(line.startsWith("E:") || line.startsWith("W:")) << Text(line);
    }
}

// --- Installed on this machine (root only) ---------------------------------

// An ordinary account with a fresh home, removed again with the package.
class InstalledPackage : public ::testing::Test {
protected:
    void SetUp() override {
        // Both skips come before anything is created. TearDown then finds m_userAdded and
        // m_installed false and does nothing.
        if (::geteuid() != 0) GTEST_SKIP() << "installing the package needs root (dpkg -i)";
        if (ProcessRun::Run(QStringLiteral("dpkg-query"),
                            {QStringLiteral("-W"), QStringLiteral("tw-viewer")})
                .exitCode == 0) {
            // Skipping when the package is already installed keeps TearDown's purge from removing
            // a copy this test did not install.
            GTEST_SKIP() << "tw-viewer is already installed here; it is left alone";
        }
        ASSERT_TRUE(m_root.isValid());
        // QTemporaryDir creates its folder readable by its owner only. Opening it to group and
        // others lets the new account reach the home folder made inside it.
        QFile::setPermissions(m_root.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                 QFile::ExeOwner | QFile::ReadGroup |
                                                 QFile::ExeGroup | QFile::ReadOther |
                                                 QFile::ExeOther);
        // The process id in the account name keeps two runs at once from choosing the same name.
        m_user = QStringLiteral("twpkg%1").arg(::getpid());
        m_home = m_root.filePath(QStringLiteral("home"));
        const ProcessRun add =
            ProcessRun::Run(QStringLiteral("useradd"),
                            {QStringLiteral("--create-home"), QStringLiteral("--home-dir"), m_home,
                             QStringLiteral("--shell"), QStringLiteral("/bin/sh"), m_user});
        ASSERT_EQ(add.exitCode, 0) << Text(add.err);
        // The flag is set only after useradd succeeds, so TearDown deletes only an account this
        // fixture created.
        m_userAdded = true;
    }
    void TearDown() override {
        // A purge is attempted only if an install was tried and not already undone by the test.
        // The account is removed afterwards, and m_root's destructor deletes its home.
        if (m_installed)
            ProcessRun::Run(QStringLiteral("dpkg"),
                            {QStringLiteral("--purge"), QStringLiteral("tw-viewer")});
        if (m_userAdded) ProcessRun::Run(QStringLiteral("userdel"), {m_user});
    }

    // Runs a program as the account, with only the environment a login gives.
    ProcessRun AsUser(const QStringList& command) const {
        // runuser -u switches to the account. env -i drops everything inherited from the test
        // runner, keeping only HOME, USER, PATH and LANG, so the programs resolve their settings
        // and data folders from these values alone.
        return ProcessRun::Run(
            QStringLiteral("runuser"),
            QStringList{QStringLiteral("-u"), m_user, QStringLiteral("--"), QStringLiteral("env"),
                        QStringLiteral("-i"), QStringLiteral("HOME=") + m_home,
                        QStringLiteral("USER=") + m_user,
                        QStringLiteral("PATH=/usr/local/bin:/usr/bin:/bin"),
                        QStringLiteral("LANG=C.UTF-8")} +
                command);
    }

    QTemporaryDir m_root;
    QString m_user;
    QString m_home;
    bool m_userAdded = false;
    // m_installed is set true before dpkg -i's result is known, so a half-finished install is
    // still purged.
    bool m_installed = false;
};

TEST_F(InstalledPackage, WorksForAnOrdinaryUserAndLeavesNothingOnRemoval) {
    const ProcessRun install = ProcessRun::Run(QStringLiteral("dpkg"), {QStringLiteral("-i"), Deb});
    m_installed = true;
    // Stdout and stderr are joined, because dpkg reports errors on either one.
    ASSERT_EQ(install.exitCode, 0) << Text(install.out + install.err);

    const QString book = m_home + QStringLiteral("/Maelle.sbok");
    // The sample book is copied as root and then given to the account, since every tw-library
    // command below runs as that account.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TW_EXAMPLES "/Maelle.sbok"), book));
    Must(QStringLiteral("chown"), {m_user, book});

    const ProcessRun create = AsUser({QStringLiteral("tw-library"), QStringLiteral("create")});
    EXPECT_EQ(create.exitCode, 0) << Text(create.err);
    const ProcessRun import =
        AsUser({QStringLiteral("tw-library"), QStringLiteral("import"), book});
    EXPECT_EQ(import.exitCode, 0) << Text(import.err);
    EXPECT_TRUE(import.out.contains("spells added")) << Text(import.out);
    // With no Path key in the installed settings, the library lands under the default per-user
    // data folder. It must be owned by the same account as the home folder.
    const QFileInfo library(m_home + QStringLiteral("/.local/share/tw-viewer/Spells.mdb"));
    EXPECT_TRUE(library.isFile());
    EXPECT_EQ(library.ownerId(), QFileInfo(m_home).ownerId());
    // Cards come from the module the package carries beside the programs.
    const QString cards = m_home + QStringLiteral("/cards.pdf");
    const ProcessRun print = AsUser(
        {QStringLiteral("tw-library"), QStringLiteral("cards"), book, QStringLiteral("-o"), cards});
    EXPECT_EQ(print.exitCode, 0) << Text(print.out + print.err);
    EXPECT_TRUE(QFileInfo(cards).size() > 0);
    const ProcessRun config = AsUser({QStringLiteral("tw-library"), QStringLiteral("config")});
    // The config command must report that the password came from the system settings file
    // installed by the package.
    EXPECT_TRUE(
        config.out.contains("Library/Password set\n    from /etc/xdg/tw-viewer/tw-viewer.conf\n"))
        << Text(config.out);

    // The platform's triggers brought the MIME and desktop databases up to date.
    const ProcessRun type =
        AsUser({QStringLiteral("gio"), QStringLiteral("info"), QStringLiteral("-a"),
                QStringLiteral("standard::content-type"), book});
    EXPECT_TRUE(type.out.contains("standard::content-type: application/x-tomewright-spellbook"))
        << Text(type.out + type.err);
    // gio mime lists the handlers for the type. The packaged desktop entry must appear among them,
    // which again depends on the desktop database being refreshed.
    const ProcessRun handler = AsUser({QStringLiteral("gio"), QStringLiteral("mime"),
                                       QStringLiteral("application/x-tomewright-spellbook")});
    EXPECT_TRUE(handler.out.contains(": org.tomewright.TW_Viewer.desktop"))
        << Text(handler.out + handler.err);

    const ProcessRun purge = ProcessRun::Run(
        QStringLiteral("dpkg"), {QStringLiteral("--purge"), QStringLiteral("tw-viewer")});
    // m_installed stays true only if the purge failed, so TearDown tries the purge once more.
    m_installed = purge.exitCode != 0;
    EXPECT_EQ(purge.exitCode, 0) << Text(purge.err);
    // Purge must also remove the conffile under /etc, which a plain remove would keep.
    for (const char* gone :
         {"/usr/bin/tw-viewer", "/usr/bin/tw-library", "/etc/xdg/tw-viewer/tw-viewer.conf",
          "/usr/share/applications/org.tomewright.TW_Viewer.desktop"}) {
        EXPECT_FALSE(QFileInfo::exists(QString::fromUtf8(gone))) << gone;
    }
    // The user's library is theirs to keep.
    EXPECT_TRUE(library.exists());
}

}  // namespace

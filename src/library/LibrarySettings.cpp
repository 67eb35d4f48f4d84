// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/LibrarySettings.h"

#include "library/SettingsFile.h"
#include "library/engine/ServerAddress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Every file and default path below uses this one folder name, under the XDG config and data homes
// and the config dirs.
const QString SettingsFolder = QStringLiteral("tw-viewer");
const QString SettingsFileName = QStringLiteral("tw-viewer.conf");
const QString DefaultLibraryName = QStringLiteral("Spells.mdb");

// An XDG base folder: the variable when it holds an absolute path, otherwise
// the fallback under the home folder. Relative values are ignored, as the
// base-directory rules ask.
QString XdgHome(const char* variable, const QString& fallback) {
    // An unset variable reads as empty, which is not absolute, so it takes the fallback just as a
    // relative value does.
    const QString value = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
    return QDir::homePath() + u'/' + fallback;
}

}  // namespace

QString LibrarySettings::Resolve(const QString& path, const QString& base) {
    // A server URI is returned as it stands, with no tilde or base folder applied.
    if (ServerAddress::NamesServer(path)) return path;
    // Only "~" alone or "~/…" is expanded, so "~user/x" is taken from base; mid(1) drops just the
    // tilde, so "~/lib/Spells.mdb" becomes home + "/lib/Spells.mdb".
    if (path == u"~" || path.startsWith(u"~/")) {
        return QDir::cleanPath(QDir::homePath() + path.mid(1));
    }
    // absoluteFilePath leaves an absolute path as it is, and cleanPath folds "..": base
    // "/etc/xdg/tw-viewer" with "../Spells.mdb" gives "/etc/xdg/Spells.mdb".
    return QDir::cleanPath(QDir(base).absoluteFilePath(path));
}

QString LibrarySettings::ProgramFolder() {
    // Without an application object the Qt call has nothing to ask, so the folder of the running
    // executable's /proc link is used.
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString LibrarySettings::DefaultPath() {
    return XdgHome("XDG_DATA_HOME", QStringLiteral(".local/share")) + u'/' + SettingsFolder + u'/' +
           DefaultLibraryName;
}

QStringList LibrarySettings::Files(const QString& programFolder) {
    QStringList files;
    const QString named = qEnvironmentVariable("TW_CONFIG");
    // A relative TW_CONFIG is taken from the current folder, and that file is read before all
    // others.
    if (!named.isEmpty()) files << Resolve(named, QDir::currentPath());
    const QString relative = SettingsFolder + u'/' + SettingsFileName;
    files << XdgHome("XDG_CONFIG_HOME", QStringLiteral(".config")) + u'/' + relative;
    QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (dirs.isEmpty()) dirs = QStringLiteral("/etc/xdg");
    // Entries are colon-separated; empty and relative ones are skipped.
    for (const QString& dir : dirs.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir)) files << QDir::cleanPath(dir) + u'/' + relative;
    }
    // In the program's folder the file sits directly beside the program, not under a tw-viewer
    // subfolder.
    files << QDir::cleanPath(QDir(programFolder).absoluteFilePath(SettingsFileName));
    // An install under another prefix than /usr (say /usr/local) puts its default
    // settings in PREFIX/etc/xdg, which the default XDG_CONFIG_DIRS does not name.
    files << QDir::cleanPath(
        QDir(programFolder).absoluteFilePath(QStringLiteral("../etc/xdg/") + relative));
    // removeDuplicates keeps each path's first place, so a TW_CONFIG naming the user's own file is
    // read once, first.
    files.removeDuplicates();
    return files;
}

LibrarySettings LibrarySettings::Load() { return Load(ProgramFolder()); }

LibrarySettings LibrarySettings::Load(const QString& programFolder) {
    LibrarySettings settings;
    bool havePath = false;
    bool havePassword = false;
    for (const QString& file : Files(programFolder)) {
        // Once both keys are found, the remaining files are not opened.
        if (havePath && havePassword) break;
        // A file that is absent or unreadable is skipped, and the next one is tried.
        const std::optional<SettingsFile> read = SettingsFile::Read(file);
        if (!read) continue;
        // An empty value sets nothing, so a later file or the default still applies.
        if (const auto path = read->Value(QStringLiteral("Library/Path"));
            !havePath && path && !path->isEmpty()) {
            // A relative path is taken from the folder of the settings file that gives it, not
            // from the current folder.
            settings.path = Resolve(*path, QFileInfo(file).absolutePath());
            settings.pathSource = file;
            havePath = true;
        }
        if (const auto password = read->Value(QStringLiteral("Library/Password"));
            !havePassword && password && !password->isEmpty()) {
            settings.password = *password;
            settings.passwordSource = file;
            havePassword = true;
        }
    }
    // pathSource stays empty here, marking the built-in default.
    if (!havePath) settings.path = DefaultPath();

    // An empty TW_LIBRARY is ignored, as an empty value in a file is.
    const QString envPath = qEnvironmentVariable("TW_LIBRARY");
    if (!envPath.isEmpty()) {
        settings.path = Resolve(envPath, QDir::currentPath());
        settings.pathSource = QStringLiteral("TW_LIBRARY");
    }
    // Unlike the path, the password is overridden whenever the variable is set, even to empty,
    // which clears a password read from a file.
    if (qEnvironmentVariableIsSet("TW_LIBRARY_PASSWORD")) {
        settings.password = qEnvironmentVariable("TW_LIBRARY_PASSWORD");
        settings.passwordSource = QStringLiteral("TW_LIBRARY_PASSWORD");
    }
    return settings;
}

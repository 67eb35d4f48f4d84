#include "app/LibrarySettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString SettingsFileName = QStringLiteral("tw-viewer.conf");
const QString DefaultLibraryName = QStringLiteral("Spells.mdb");

QString programFolder() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

// "~/" is the home folder; any other relative path is taken from base.
QString resolve(const QString& path, const QString& base) {
    if (path == u"~" || path.startsWith(u"~/")) {
        return QDir::cleanPath(QDir::homePath() + path.mid(1));
    }
    return QDir::cleanPath(QDir(base).absoluteFilePath(path));
}

// The INI reader makes a list of a value with unquoted commas; a password or a
// path may hold commas, so join them back.
QString text(const QVariant& value) {
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(u',');
    return value.toString();
}

}  // namespace

LibrarySettings LibrarySettings::Load() { return Load(programFolder()); }

LibrarySettings LibrarySettings::Load(const QString& programFolder) {
    const QString file = QDir(programFolder).absoluteFilePath(SettingsFileName);
    const QSettings ini(file, QSettings::IniFormat);

    LibrarySettings settings;
    QString path = text(ini.value(QStringLiteral("Library/Path")));
    if (path.isEmpty()) path = DefaultLibraryName;
    settings.path = resolve(path, QFileInfo(file).absolutePath());
    settings.password = text(ini.value(QStringLiteral("Library/Password")));

    const QString envPath = qEnvironmentVariable("TW_LIBRARY");
    if (!envPath.isEmpty()) settings.path = resolve(envPath, QDir::currentPath());
    if (qEnvironmentVariableIsSet("TW_LIBRARY_PASSWORD")) {
        settings.password = qEnvironmentVariable("TW_LIBRARY_PASSWORD");
    }
    return settings;
}

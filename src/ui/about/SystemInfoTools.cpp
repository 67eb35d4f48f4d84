// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/about/SystemInfoTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString Canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

QString FindIn(const QString& name, const QStringList& folders) {
    // An empty list would make Qt search the whole PATH, relative entries too.
    if (folders.isEmpty()) return QString();
    return QStandardPaths::findExecutable(name, folders);
}

bool BelongsTo(const SystemInfoTools::Tool& tool, const QStringList& desktops) {
    for (const QString& desktop : desktops) {
        if (tool.desktops.contains(desktop, Qt::CaseInsensitive)) return true;
    }
    return false;
}

// Besides the password, libpq reads from PG variables where to connect, as
// whom and with which key or service file; a program of the desktop needs none
// of them, and a new one in a later libpq is stripped without a change here.
bool IsSecret(const QString& name) {
    return name.startsWith(QStringLiteral("TW_")) || name.startsWith(QStringLiteral("PG"));
}

}  // namespace

const QList<SystemInfoTools::Tool>& SystemInfoTools::Tools() {
    // The settings programs come last: out of their own desktop they start a
    // whole settings window, where a dedicated tool shows just the system.
    static const QList<Tool> tools = {
        {.name = QStringLiteral("kinfocenter"), .arguments = {}, .desktops = {"KDE"}},
        {.name = QStringLiteral("hardinfo2"), .arguments = {}, .desktops = {}},
        {.name = QStringLiteral("hardinfo"), .arguments = {}, .desktops = {}},
        {.name = QStringLiteral("cpu-x"), .arguments = {}, .desktops = {}},
        {.name = QStringLiteral("lshw-gtk"), .arguments = {}, .desktops = {}},
        // Its first page is the system's: CPU, memory, graphics, disk.
        {.name = QStringLiteral("xfce4-about"), .arguments = {}, .desktops = {"XFCE"}},
        {.name = QStringLiteral("cinnamon-settings"),
         .arguments = {QStringLiteral("info")},
         .desktops = {"X-Cinnamon"}},
        // The About panel; GNOME 43 names it info-overview.
        {.name = QStringLiteral("gnome-control-center"),
         .arguments = {QStringLiteral("info-overview")},
         .desktops = {"GNOME", "Unity"}},
    };
    return tools;
}

QList<SystemInfoTools::Tool> SystemInfoTools::PreferenceOrder(const QString& currentDesktop) {
    const QStringList desktops = currentDesktop.split(u':', Qt::SkipEmptyParts);
    QList<Tool> own;
    QList<Tool> rest;
    for (const Tool& tool : Tools()) (BelongsTo(tool, desktops) ? own : rest).append(tool);
    return own + rest;
}

QStringList SystemInfoTools::SearchFolders(const QByteArray& path) {
    QStringList folders;
    for (const QString& entry :
         QFile::decodeName(path).split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(entry)) folders.append(entry);
    }
    return folders;
}

QProcessEnvironment SystemInfoTools::ChildEnvironment(const QProcessEnvironment& from) {
    QProcessEnvironment child;
    for (const QString& name : from.keys()) {
        if (IsSecret(name)) continue;
        child.insert(name, from.value(name));
    }
    if (child.contains(QStringLiteral("PATH"))) {
        child.insert(QStringLiteral("PATH"),
                     SearchFolders(QFile::encodeName(from.value(QStringLiteral("PATH"))))
                         .join(QDir::listSeparator()));
    }
    return child;
}

QString SystemInfoTools::Find() {
    const QStringList folders = SearchFolders(qgetenv("PATH"));
    for (const Tool& tool : PreferenceOrder(qEnvironmentVariable("XDG_CURRENT_DESKTOP"))) {
        const QString path = FindIn(tool.name, folders);
        if (!path.isEmpty()) return path;
    }
    return QString();
}

std::optional<QStringList> SystemInfoTools::ArgumentsFor(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isAbsolute()) return std::nullopt;
    const QString wanted = Canonical(path);
    if (wanted.isEmpty()) return std::nullopt;
    const QStringList folders = SearchFolders(qgetenv("PATH"));
    for (const Tool& tool : Tools()) {
        const QString found = FindIn(tool.name, folders);
        if (!found.isEmpty() && Canonical(found) == wanted) return tool.arguments;
    }
    return std::nullopt;
}

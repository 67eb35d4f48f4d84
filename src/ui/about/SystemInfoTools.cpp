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

}  // namespace

const QStringList& SystemInfoTools::Names() {
    static const QStringList names = {
        QStringLiteral("kinfocenter"),  // KDE
        QStringLiteral("hardinfo2"),   QStringLiteral("hardinfo"),
        QStringLiteral("cpu-x"),       QStringLiteral("lshw-gtk"),
    };
    return names;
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
        if (name.startsWith(QStringLiteral("TW_"))) continue;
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
    for (const QString& name : Names()) {
        const QString path = FindIn(name, folders);
        if (!path.isEmpty()) return path;
    }
    return QString();
}

bool SystemInfoTools::IsFound(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isAbsolute()) return false;
    const QString wanted = Canonical(path);
    if (wanted.isEmpty()) return false;
    const QStringList folders = SearchFolders(qgetenv("PATH"));
    for (const QString& name : Names()) {
        const QString found = FindIn(name, folders);
        if (!found.isEmpty() && Canonical(found) == wanted) return true;
    }
    return false;
}

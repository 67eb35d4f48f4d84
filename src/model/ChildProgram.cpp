// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ChildProgram.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

// Besides the password, libpq reads from PG variables where to connect, as
// whom and with which key or service file; a tool of the system needs none
// of them, and a new one in a later libpq is stripped without a change here.
bool IsSecret(const QString& name) {
    return name.startsWith(QStringLiteral("TW_")) || name.startsWith(QStringLiteral("PG"));
}

}  // namespace

QStringList ChildProgram::SearchFolders(const QByteArray& path) {
    QStringList folders;
    for (const QString& entry :
         QFile::decodeName(path).split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(entry)) folders.append(entry);
    }
    return folders;
}

QString ChildProgram::Find(const QString& name) {
    const QStringList folders = SearchFolders(qgetenv("PATH"));
    // An empty list would make Qt search the whole PATH, relative entries too.
    if (folders.isEmpty()) return QString();
    return QStandardPaths::findExecutable(name, folders);
}

QProcessEnvironment ChildProgram::Environment(const QProcessEnvironment& from) {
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

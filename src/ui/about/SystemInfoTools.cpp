#include "ui/about/SystemInfoTools.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

}  // namespace

const QStringList& SystemInfoTools::Names() {
    static const QStringList names = {
        QStringLiteral("kinfocenter"),  // KDE
        QStringLiteral("hardinfo2"),   QStringLiteral("hardinfo"),
        QStringLiteral("cpu-x"),       QStringLiteral("lshw-gtk"),
    };
    return names;
}

QString SystemInfoTools::Find() {
    for (const QString& name : Names()) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty()) return path;
    }
    return QString();
}

bool SystemInfoTools::IsFound(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isAbsolute()) return false;
    const QString wanted = canonical(path);
    if (wanted.isEmpty()) return false;
    for (const QString& name : Names()) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty() && canonical(found) == wanted) return true;
    }
    return false;
}

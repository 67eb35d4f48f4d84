#include "ui/about/DesktopProgramStarter.h"

#include "ui/about/SystemInfoTools.h"

#include <QFileInfo>
#include <QProcess>

bool DesktopProgramStarter::FileExists(const QString& path) const {
    return QFileInfo(path).isFile();
}

bool DesktopProgramStarter::Start(const QString& path) {
    if (!SystemInfoTools::IsFound(path)) return false;
    return QProcess::startDetached(path, QStringList());
}

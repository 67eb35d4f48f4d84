// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/about/DesktopProgramStarter.h"

#include "ui/about/SystemInfoTools.h"

#include <QFileInfo>
#include <QProcess>

bool DesktopProgramStarter::FileExists(const QString& path) const {
    return QFileInfo(path).isFile();
}

bool DesktopProgramStarter::Start(const QString& path) {
    if (!SystemInfoTools::IsFound(path)) return false;
    QProcess process;
    process.setProgram(path);
    process.setArguments({});
    process.setProcessEnvironment(
        SystemInfoTools::ChildEnvironment(QProcessEnvironment::systemEnvironment()));
    return process.startDetached();
}

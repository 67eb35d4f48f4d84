// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/about/DesktopProgramStarter.h"

#include "model/ChildProgram.h"
#include "ui/about/SystemInfoTools.h"

#include <QFileInfo>
#include <QProcess>

// False for a directory as well as for a missing path.
bool DesktopProgramStarter::FileExists(const QString& path) const {
    return QFileInfo(path).isFile();
}

// A path for which SystemInfoTools gives no arguments is refused without starting anything. The
// child gets the environment ChildProgram builds from the system's, and it outlives this program.
// The result is true only when the launch succeeded.
bool DesktopProgramStarter::Start(const QString& path) {
    const std::optional<QStringList> arguments = SystemInfoTools::ArgumentsFor(path);
    if (!arguments) return false;
    QProcess process;
    process.setProgram(path);
    process.setArguments(*arguments);
    process.setProcessEnvironment(
        ChildProgram::Environment(QProcessEnvironment::systemEnvironment()));
    return process.startDetached();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/about/SystemInfoTools.h"

#include "model/ChildProgram.h"

#include <QFileInfo>

namespace {

// Resolves links and relative parts; it is empty when the file does not exist, and ArgumentsFor
// treats that as no match.
QString Canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

// A tool with an empty desktops list never belongs, so it always falls into the rest.
bool BelongsTo(const SystemInfoTools::Tool& tool, const QStringList& desktops) {
    for (const QString& desktop : desktops) {
        if (tool.desktops.contains(desktop, Qt::CaseInsensitive)) return true;
    }
    return false;
}

}  // namespace

// Built once on the first call and shared by every later call.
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
    // SkipEmptyParts makes an empty or unset value give no desktops, so the list keeps Tools'
    // order. A value "A:B" moves the tools of A or B to the front, in Tools' order among
    // themselves rather than A's tools before B's.
    const QStringList desktops = currentDesktop.split(u':', Qt::SkipEmptyParts);
    QList<Tool> own;
    QList<Tool> rest;
    for (const Tool& tool : Tools()) (BelongsTo(tool, desktops) ? own : rest).append(tool);
    return own + rest;
}

QString SystemInfoTools::Find() {
    // The first candidate that ChildProgram::Find resolves wins, so a desktop's own tool is
    // preferred only when it is installed.
    for (const Tool& tool : PreferenceOrder(qEnvironmentVariable("XDG_CURRENT_DESKTOP"))) {
        const QString path = ChildProgram::Find(tool.name);
        if (!path.isEmpty()) return path;
    }
    return QString();
}

std::optional<QStringList> SystemInfoTools::ArgumentsFor(const QString& path) {
    // Relative paths and paths that do not exist are rejected before any tool is looked up.
    if (path.isEmpty() || !QFileInfo(path).isAbsolute()) return std::nullopt;
    const QString wanted = Canonical(path);
    if (wanted.isEmpty()) return std::nullopt;
    // Each tool is compared by where it is found now, so a path kept from before a tool moved
    // gives nothing. When two names resolve to one file, the earlier one in Tools gives the
    // arguments.
    for (const Tool& tool : Tools()) {
        const QString found = ChildProgram::Find(tool.name);
        if (!found.isEmpty() && Canonical(found) == wanted) return tool.arguments;
    }
    return std::nullopt;
}

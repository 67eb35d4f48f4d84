// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The system-information programs of common Linux desktops that the System
// Info button may start, and the fixed arguments each is started with. Only
// these, found as ChildProgram finds a tool (in an absolute folder of PATH),
// are ever started: no path or argument from a setting or a file reaches the
// launcher.
class SystemInfoTools {
public:
    struct Tool {
        QString name;
        QStringList arguments;
        // The XDG_CURRENT_DESKTOP names of the desktop the tool belongs to;
        // empty for a tool of no desktop.
        QStringList desktops;
    };

    // Every tool, in the order tried when the running desktop has none of its own.
    static const QList<Tool>& Tools();
    // The tools of currentDesktop (a colon-separated XDG_CURRENT_DESKTOP value,
    // matched without regard to case) first, then the rest in their order.
    static QList<Tool> PreferenceOrder(const QString& currentDesktop);

    // The first tool found for the running desktop, as an absolute path; empty
    // when none is.
    static QString Find();
    // The arguments to start path with, when path is where one of the tools is
    // found now; nothing otherwise.
    static std::optional<QStringList> ArgumentsFor(const QString& path);
    static bool IsFound(const QString& path) { return ArgumentsFor(path).has_value(); }
};

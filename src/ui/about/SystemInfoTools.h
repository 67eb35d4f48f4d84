#pragma once

#include <QString>
#include <QStringList>

// The system-information programs of common Linux desktops that the System
// Info button may start, in order of preference. Only these, found on PATH,
// are ever started: no path from a setting or a file reaches the launcher.
class SystemInfoTools {
public:
    static const QStringList& Names();
    // The first of them found on PATH, as an absolute path; empty when none is.
    static QString Find();
    // Whether path is where one of them is found on PATH now.
    static bool IsFound(const QString& path);
};

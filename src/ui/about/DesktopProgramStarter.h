#pragma once

#include "ui/about/ProgramStarter.h"

// Starts programs on the desktop: only a system-information program of
// SystemInfoTools found on PATH, by its absolute path, with no arguments and
// no shell, detached from this program.
class DesktopProgramStarter : public ProgramStarter {
public:
    bool FileExists(const QString& path) const override;
    bool Start(const QString& path) override;
};

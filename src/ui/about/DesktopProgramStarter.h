// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/about/ProgramStarter.h"

// Starts programs on the desktop: only a system-information program of
// SystemInfoTools found on PATH, by its absolute path, with that tool's fixed
// arguments, no shell and none of this program's own settings or the database
// client's, detached from this program.
class DesktopProgramStarter : public ProgramStarter {
public:
    bool FileExists(const QString& path) const override;
    bool Start(const QString& path) override;
};

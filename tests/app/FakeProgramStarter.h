// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/about/ProgramStarter.h"

#include <QSet>
#include <QStringList>

// Files and programs that exist only in the test; starts are recorded, not made.
class FakeProgramStarter : public ProgramStarter {
public:
    QSet<QString> files;      // paths that exist
    QSet<QString> startable;  // paths whose start succeeds
    QStringList started;      // every start asked for, successful or not

    bool FileExists(const QString& path) const override { return files.contains(path); }
    bool Start(const QString& path) override {
        started.append(path);
        return startable.contains(path);
    }
};

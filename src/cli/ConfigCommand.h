// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/LibrarySettings.h"

#include <QTextStream>

// tw-library config: the settings in force and where each came from. The
// password itself is never printed, only whether one is set.
namespace ConfigCommand {

int Config(const LibrarySettings& settings, const QStringList& files, QTextStream& out);

}  // namespace ConfigCommand

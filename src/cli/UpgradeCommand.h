// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/LibrarySettings.h"

class QTextStream;

// `upgrade`: the library's owner brings it up to the version of this program.
namespace UpgradeCommand {

// One line saying what was stored, or that nothing was needed. 0; throws what
// the library refuses.
int Upgrade(const LibrarySettings& settings, QTextStream& out);

}  // namespace UpgradeCommand

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/LibrarySettings.h"

class QTextStream;

// `verify`: the whole library checked, file or server.
namespace VerifyCommand {

// One line a finding, "damaged: ..." or "note: ...", then one saying whether
// the library is sound. 0 sound, 1 damaged; throws what keeps the library from
// being opened at all.
int Verify(const LibrarySettings& settings, QTextStream& out);

}  // namespace VerifyCommand

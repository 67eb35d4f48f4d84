// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/LibrarySettings.h"

class QTextStream;

// `copy`: a whole library into another, on either engine.
namespace CopyCommand {

// Copies the library at from into the one at to (both already resolved, keyed
// with the settings' password when they are files): an exact copy into a
// library without spells or spellbooks, or with merge an import by the usual
// rules. One summary line; 0. Throws TW_Error.
int Copy(const LibrarySettings& settings, const QString& from, const QString& to, bool merge,
         QTextStream& out);

}  // namespace CopyCommand

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/ReadbackCommands.h"
#include "library/LibrarySettings.h"

#include <QString>

class QTextStream;

// `diff FILE`: each spell of an exchange file as new to the library, the same
// as its stored spell, or different from it, with the fields that differ, so
// that an import replaces nothing unseen. Reads the library only.
namespace DiffCommand {

int Diff(const LibrarySettings& settings, const QString& file, ReadbackCommands::Format format,
         QTextStream& out, QTextStream& err);

}  // namespace DiffCommand

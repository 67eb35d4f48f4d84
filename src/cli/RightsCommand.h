// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/LibrarySettings.h"
#include "library/engine/ServerRights.h"

#include <QString>

#include <optional>

class QTextStream;

// `grant` and `revoke`: which logins of a server may read a library, and which
// may import into it, as its owner decides.
namespace RightsCommand {

// Why command cannot run on the library the settings name: a library file has
// no logins. Nothing for a library on a server.
std::optional<QString> FileMisuse(const LibrarySettings& settings, const char* command);
// Gives role what access needs; one summary line. 0; throws what the library
// refuses.
int Grant(const LibrarySettings& settings, const QString& role, ServerRights::Access access,
          QTextStream& out);
// Takes reading and importing away from role; the summary says what it may
// still do through another role. 0; throws what the library refuses.
int Revoke(const LibrarySettings& settings, const QString& role, QTextStream& out);

}  // namespace RightsCommand

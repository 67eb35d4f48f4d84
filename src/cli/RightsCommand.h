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
// Gives role what access needs; one summary line. 0, or 1 with a message on err.
int Grant(const LibrarySettings& settings, const QString& role, ServerRights::Access access,
          QTextStream& out, QTextStream& err);
// Takes reading and importing away from role; the summary says what it may
// still do through another role. 0, or 1 with a message on err.
int Revoke(const LibrarySettings& settings, const QString& role, QTextStream& out,
           QTextStream& err);

}  // namespace RightsCommand

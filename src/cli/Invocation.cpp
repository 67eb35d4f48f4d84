// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Invocation.h"

#include "cli/CommandLine.h"

// Forwards to CommandLine::Refuse with this invocation's err stream and returns its result.
int Invocation::Refuse(const QString& message) const { return CommandLine::Refuse(err, message); }

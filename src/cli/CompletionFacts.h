// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/Command.h"
#include "cli/Option.h"

#include <QString>
#include <QStringList>

#include <vector>

// What every shell's completion script takes from the command table, so that
// a command or an option added there is offered with no change to a script.
namespace CompletionFacts {

// The options any command takes: those of the table that no command lists
// (--library), never a hidden one.
std::vector<Option> Global();
// The options a command takes as completion offers them: its own, then the
// global ones, never a hidden one.
std::vector<Option> Of(const Command& command);
// "--format".
QString LongName(Option option);
// "-o", or nothing.
QString ShortName(Option option);
bool TakesValue(Option option);
// An offering's words, split at the blanks.
QStringList Words(const Offering& offering);
// What completion says a command does: its first usage text on one line.
QString Summary(const Command& command);

}  // namespace CompletionFacts

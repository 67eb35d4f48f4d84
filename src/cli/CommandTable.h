// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/Command.h"
#include "cli/Option.h"

#include <QStringView>

#include <span>

// tw-library's options and commands, each written once: the parser, the check
// of which options go with which command, --help and the handlers all come
// from here.
namespace CommandTable {

// The options in the order --help lists them.
std::span<const OptionFacts> Options();
const OptionFacts& Facts(Option option);
// The commands in the order --help lists them.
std::span<const Command> Commands();
// The command of that name, or nullptr.
const Command* Find(QStringView name);

}  // namespace CommandTable

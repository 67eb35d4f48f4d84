// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// tw-library's completion for zsh (_tw-library), written from the command
// table; the schools of a library come only from a file, as for bash.
namespace ZshCompletion {

QString Script();

}  // namespace ZshCompletion

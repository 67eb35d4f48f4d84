// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// tw-library's completion for bash, written from the command table. It needs
// nothing of the bash-completion package, and reads the schools of a library
// only from a file, through `tw-library schools --complete`.
namespace BashCompletion {

QString Script();

}  // namespace BashCompletion

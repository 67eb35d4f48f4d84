// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// tw-library's completion for fish, written from the command table; the
// schools of a library come only from a file, as for bash.
namespace FishCompletion {

QString Script();

}  // namespace FishCompletion

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>

// Damage the engine meets in a library's stored pages (a file's page that
// fails its check, a server's "data corrupted"). An engine notices it only in
// the pages it reads, so an operation that meets it stops whole: what it wrote
// is rolled back and the user is sent to the check of the whole library.
namespace LibraryDamage {

// Whether the failure is such damage, as the engine reports it or as an import
// has raised it already.
bool IsDamage(const std::exception& failure);
// What the user does next, one sentence.
QString Advice();

}  // namespace LibraryDamage

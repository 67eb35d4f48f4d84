// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/LibrarySettings.h"

#include <QString>

class QTextStream;

// `spell NAME`: one stored spell for a person at a terminal, every field
// labelled, the description wrapped to the terminal, and the spellbooks that
// list it.
namespace SpellCommand {

// The width text is wrapped to: the terminal's, else $COLUMNS, else 80.
int OutputColumns();

int Spell(const LibrarySettings& settings, const QString& name, int columns, QTextStream& out,
          QTextStream& err);

}  // namespace SpellCommand

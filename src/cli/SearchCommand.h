// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/ReadbackCommands.h"
#include "library/LibrarySettings.h"
#include "library/SpellFilter.h"

#include <QString>

class QTextStream;

// `search QUERY`: the spells the filter's text query takes, best first, each
// with its level and schools and the line of its text where the query's words
// are found, those words marked.
namespace SearchCommand {

// Where a spell's words were found: the field's JSON key and its line.
struct FoundLine {
    QString field;  // empty when only the name holds them
    QString line;
    std::vector<std::pair<qsizetype, qsizetype>> marks;  // in line
};
// The description's line holding the most words the query marks, else such
// a line of the first other searched field that holds one; a long line cut
// to a part around its first mark.
FoundLine LineFound(const TW_Spell& spell, const TextQuery& query);

// Marks each found word for a terminal: bold when it shows marks, else in
// brackets; the text escaped either way.
QString Marked(const FoundLine& found, bool terminal);

int Search(const LibrarySettings& settings, const SpellFilter& filter,
           ReadbackCommands::Format format, QTextStream& out, QTextStream& err);

}  // namespace SearchCommand

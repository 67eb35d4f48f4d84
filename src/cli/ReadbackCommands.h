// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/LibraryReader.h"
#include "library/LibrarySettings.h"

#include <QString>

#include <optional>
#include <vector>

class QTextStream;

// `spells`, `spellbooks` and `export`: the commands that read the library back.
namespace ReadbackCommands {

enum class Format { Text, Json, Csv };

// A table whose columns are as wide as their widest text; the last is not padded.
void WriteTable(QTextStream& out, const std::vector<QStringList>& rows);
// A text as one row of such a table shows it: line breaks and tabs as blanks,
// other controls escaped.
QString OneLine(QString text);

// Says on err that a text query was answered without the library's text
// index, which upgrade adds, when the filter holds one and the library lacks it.
void SayWhenNotIndexed(LibraryReader& reader, const SpellFilter& filter, QTextStream& err);

// The stored spells the filter takes, ordered by name, or those a stored
// spellbook lists, in its order (listed spells the library lacks are named
// on err).
int Spells(const LibrarySettings& settings, const std::optional<QString>& spellbook,
           const SpellFilter& filter, Format format, QTextStream& out, QTextStream& err);
// Every stored spellbook with its header and list (Text or Json).
int Spellbooks(const LibrarySettings& settings, Format format, QTextStream& out);

struct ExportOptions {
    SpellFilter filter;
    std::optional<QString> spellbook;  // a spellbook file of this book, not a spell file
    QString output;
    bool lossy = false;
    bool skipMissing = false;
};
// Writes the spells (or the spellbook) as an exchange file; nothing is written
// when a value would not read back unchanged, unless lossy.
int ExportFile(const LibrarySettings& settings, const ExportOptions& options, QTextStream& out,
               QTextStream& err);

// The spells of a stored spellbook in list order, or the stored spells the
// filter takes; the header of the spellbook goes into header. Throws TW_Error,
// also for listed spells not stored unless skipMissing (they go into skipped).
TW_SpellCollection SelectSpells(LibraryReader& reader, const std::optional<QString>& spellbook,
                                const SpellFilter& filter, bool skipMissing, QStringList& header,
                                QStringList& skipped);

}  // namespace ReadbackCommands

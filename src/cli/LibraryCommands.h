// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/LibrarySettings.h"

#include <QStringList>

class QTextStream;

// `create`, `import` and `schools` (with `schools --add`): the commands that use the spell library.
namespace LibraryCommands {

// The spellbook import options; each is on unless switched off.
struct ImportOptions {
    bool replaceSpellList = true;
    bool replaceDetails = true;
    bool overwrite = true;
};

// A new library with the standard schools, or the names of schoolsFile (one a
// line) when it is not empty. Refuses an existing file.
int Create(const LibrarySettings& settings, const QString& schoolsFile, QTextStream& out,
           QTextStream& err);
// Imports each file; one summary line per file. 0, or 1 if any file failed.
int Import(const LibrarySettings& settings, const QStringList& files, const ImportOptions& options,
           QTextStream& out, QTextStream& err);
// The library's schools, one a line.
int Schools(const LibrarySettings& settings, QTextStream& out);
// The same where the library in force is a file that exists, and nothing
// otherwise: shell completion asks at each Tab, and must neither reach a
// server nor wait on one.
int SchoolsOfFile(const LibrarySettings& settings, QTextStream& out);
// Adds the names the library's list of schools lacks, in one transaction; a
// line for each name added and each the list held already.
int AddSchools(const LibrarySettings& settings, const QStringList& names, QTextStream& out);

}  // namespace LibraryCommands

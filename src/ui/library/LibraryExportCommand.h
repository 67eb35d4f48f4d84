// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class FileSaveDialog;
class QWidget;
struct SpellSelection;
class WholeFile;

// The library window's export: the chosen spells as a spell file, or a stored
// spellbook as a spellbook file, written as `tw-library export` writes them.
class LibraryExportCommand {
public:
    // Asks first whether to leave out the spells a spellbook lists that the
    // library lacks; then, after the save dialog, whether to write values that
    // cannot be written exactly with the writer's stated replacements. Returns
    // what was written for the status bar, or what was not when the answer was
    // No. The file is written by target's rules, whole or not at all. Throws
    // TW_Error (32755 when the dialog is cancelled).
    static QString Run(QWidget* parent, FileSaveDialog& dialog, const SpellSelection& selection,
                       const WholeFile& target);
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/ListRows.h"
#include "exchange/LoadedFile.h"

#include <QString>

class ListView;
class TextFile;

// Reads an exchange file into a LoadedFile and one checked list row per spell;
// a spellbook file also gives its header. Failures are raised as TW_Error with
// number 0x80040001 and the operation's name as source.
//
// A read is staged: records, rows and header go into new storage, and only a
// read that reaches the end of the file replaces the list's rows and returns
// the file. A failed read leaves the rows (with their check marks) exactly as
// they were and returns nothing.
class CViewer {
public:
    // The reader replaces the rows of this list (the main window's spell list).
    // Creating a reader empties nothing.
    explicit CViewer(ListView& LV_Spells);

    LoadedFile OpenSpellFile(const QString& FileLocation);
    LoadedFile OpenSpellbookFile(const QString& FileLocation);

private:
    LoadedFile Open(const QString& FileLocation, bool spellbook);
    void ReadSpells(TextFile& file, qint32 count);
    // Hands the staged read over, rows and records moved rather than copied;
    // runs only once the whole file has been read.
    LoadedFile Publish(bool spellbook);
    // A failed read gives back what it staged at once, not at the next read.
    void DropStaged() noexcept;

    ListView& m_target;
    // The read being staged: its rows, its records and a spellbook's header.
    ListRows m_rows;
    TW_SpellCollection m_spells;
    SpellbookHeader m_header;
};

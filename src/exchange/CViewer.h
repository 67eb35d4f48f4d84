#pragma once

#include "exchange/ListRows.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

class ListView;
class TextFile;
class TW_Spell;

// Reads an exchange file into Spell_Collection and one checked list row per
// spell; a spellbook file also sets the spellbook header values. Failures are
// raised as TW_Error with number 0x80040001 and the operation's name as source.
//
// A read is staged: records, rows and header go into new storage, and only a
// read that reaches the end of the file replaces what the program holds. A
// failed read leaves the collection, the rows (with their check marks) and the
// header exactly as they were.
class CViewer {
public:
    // The reader replaces the rows of this list (the main window's spell list).
    // Creating a reader empties nothing.
    explicit CViewer(ListView& LV_Spells);

    void OpenSpellFile(const QString& FileLocation);
    void OpenSpellbookFile(const QString& FileLocation);

private:
    void open(const QString& FileLocation, bool spellbook);
    void readSpells(TextFile& file, qint32 count);
    // Hands the staged read over, rows moved rather than copied; runs only once
    // the whole file has been read.
    void publish(bool spellbook);
    // A failed read gives back what it staged at once, not at the next read.
    void dropStaged() noexcept;

    ListView& m_target;
    // The read being staged: its rows, its records and a spellbook's header.
    ListRows m_rows;
    std::vector<std::shared_ptr<TW_Spell>> m_spells;
    std::array<QString, 13> m_header;
};

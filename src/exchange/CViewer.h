#pragma once

#include <QString>

class ListView;
class TextFile;
struct FieldSplitterBuffers;

// Reads an exchange file into Spell_Collection and one checked list row per
// spell; a spellbook file also sets the spellbook header values. Failures are
// raised as TW_Error with number 0x80040001 and the operation's name as source.
class CViewer {
public:
    // The reader writes the rows of this list (the main window's spell list).
    // Creating a reader empties nothing: the collection and the rows are replaced
    // only once a file is open, so they always describe the same spells.
    explicit CViewer(ListView& LV_Spells);

    void OpenSpellFile(const QString& FileLocation);
    void OpenSpellbookFile(const QString& FileLocation);

private:
    void open(const QString& FileLocation, bool spellbook);
    void readSpells(TextFile& file, qint32 count);

    ListView& m_list;
};

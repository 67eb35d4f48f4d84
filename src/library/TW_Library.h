// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/ImportCounts.h"
#include "library/LibrarySettings.h"
#include "model/SpellCollection.h"
#include "model/TW_Error.h"

#include <QStringList>

#include <memory>
#include <optional>

class SpellbookHeader;
class SpellEditorView;

// The spell library: one connection to the library's file or server for the
// object's life, the school list, and the imports of spells and spellbooks.
class TW_Library {
public:
    // Connects with the settings; a failed connection is kept in
    // ConnectionFailure() (the window shows it, the command line prints it) and
    // the object carries on without a database.
    TW_Library();
    explicit TW_Library(const LibrarySettings& settings);
    ~TW_Library();
    TW_Library(const TW_Library&) = delete;
    TW_Library& operator=(const TW_Library&) = delete;

    const std::optional<TW_Error>& ConnectionFailure() const;
    // What the last ImportSpells or ImportSpellbook did, also after a failure.
    const ImportCounts& LastImportCounts() const;

    QStringList Fetch_Schools_List();
    // What AddSchools did: the names added to the list, and those it held
    // already (as given), both in the order given.
    struct SchoolsAdded {
        QStringList added;
        QStringList held;
    };
    // Adds the names the list of schools lacks (trimmed, by the library's
    // comparison; a name given twice is added once) in one transaction under
    // the writers' lock, so a login that may only read is refused. Throws
    // TW_Error, before writing anything, for a name SchoolNames refuses.
    SchoolsAdded AddSchools(const QStringList& names);
    // The details panel's values into every record of Spells named as the
    // view's selected row (blanks around either name aside); memory only.
    void SaveItem(SpellEditorView& MyMainForm, const TW_SpellCollection& Spells);
    // Imports the spells in order (the checked ones: see CheckedSpells), each
    // added or overwriting the stored spell of its name; returns what was done.
    ImportCounts ImportSpells(const TW_SpellCollection& Spells);
    // As ImportSpells, but a spell the library holds is overwritten only with
    // Overwrite; otherwise it is left as stored and counted so.
    ImportCounts ImportSpells(const TW_SpellCollection& Spells, const bool& Overwrite);
    // The spells as ImportSpells does, then the spellbook of the header's name:
    // its list of these spells and its header, each written or replaced as the
    // options say.
    ImportCounts ImportSpellbook(const SpellbookHeader& Header, const TW_SpellCollection& Spells,
                                 const bool& ReplaceSpellList, const bool& ReplaceDetails,
                                 const bool& Overwrite);
    void Add_New_Spell(TW_Spell& MySpell);

private:
    struct Members;
    std::unique_ptr<Members> m;
};

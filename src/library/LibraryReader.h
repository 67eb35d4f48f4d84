// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/LibrarySettings.h"
#include "library/SpellFilter.h"
#include "library/StoredSpellbook.h"
#include "model/SpellCollection.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DbConnection;

// Reads the library back without changing it: its spells with their schools,
// and its spellbooks. Spells and spellbooks come ordered by name under the
// library's comparison, rows of equal names in the order they were stored.
class LibraryReader {
public:
    // Opens the library as the library object does; throws TW_Error.
    explicit LibraryReader(const LibrarySettings& settings);
    ~LibraryReader();
    LibraryReader(const LibraryReader&) = delete;
    LibraryReader& operator=(const LibraryReader&) = delete;

    // From now on spells come with empty descriptions, which are then never
    // read: for a listing that shows none, over a network above all.
    void WithoutDescriptions();

    // All calls throw TW_Error when the engine fails. A filter's school that
    // is none of the library's is refused, naming the nearest schools. A
    // filter with a text query gives its spells ranked by the query.
    TW_SpellCollection Spells(const SpellFilter& filter = {});
    // Whether the library keeps the index of the spells' text, which a text
    // query reads through (a library older than version 2 lacks it until
    // upgraded, and its spells are then all read and searched here). Asked
    // of the engine once.
    bool TextIndexed();
    // Every stored spell, in the order Spells gives them, handed to take in
    // parts of at most partSize as they are read: a caller shows the first
    // ones at once, and no more than a part's rows are held beside the
    // records. Spells of the same schools share one schools list, which no
    // caller changes. One read transaction; the reader keeps nothing.
    void SpellsInParts(qsizetype partSize, const std::function<void(TW_SpellCollection)>& take);
    std::vector<StoredSpellbook> Spellbooks();
    // The school names as stored, in the order they were stored.
    QStringList Schools();
    // The spellbook of that name, ignoring case.
    std::optional<StoredSpellbook> Spellbook(const QString& name);
    // The stored spellbooks' names, in the order Spellbooks gives them.
    QStringList SpellbookNames();
    // The names of the spellbooks whose list holds the spell (ignoring case),
    // in the order Spellbooks gives them.
    QStringList SpellbooksListing(const QString& spell);
    // The stored spell of each name (ignoring case), in the order given; names
    // with no stored spell are left out and appended to missing.
    TW_SpellCollection SpellsNamed(const QStringList& names, QStringList& missing);

private:
    void RequireKnownSchools(const QStringList& wanted);
    const TW_SpellCollection& AllSpells();
    // The spells the engine takes for a filter: at least those it matches,
    // ordered and with their schools as AllSpells gives them.
    TW_SpellCollection Candidates(const SpellFilter& filter);

    // The select list of the spells' columns, each field's in its place.
    QString SpellSelectList() const;

    std::unique_ptr<DbConnection> m_db;
    std::optional<TW_SpellCollection> m_all;
    bool m_descriptions = true;
    std::optional<bool> m_textIndexed;
};

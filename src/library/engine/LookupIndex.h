// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class DbConnection;

// Case-blind lookups of the columns the library selects rows by.
//
// Each column has an index stored with the library that folds only A to Z (the
// file engine's own NOCASE, which every tool that reads the file knows, or
// lower() under the server's "C" collation), so nothing is rebuilt when a
// program starts. A lookup takes from it the rows that agree with the key's
// leading ASCII part, and the library's own comparison then decides among
// those few.
class LookupIndex {
public:
    struct Column {
        QString table;
        QString column;
    };
    // The columns, each the key of its rows. Functions, so that statements
    // built while the program starts can use them.
    static const Column& SpellName();    // Spells.Name
    static const Column& SchoolSpell();  // SpellandSphere.Name
    static const Column& BookHeader();   // SpellCasters.Spellbook
    static const Column& BookList();     // Spellbook.Caster
    static const std::vector<Column>& Columns();

    static QString IndexName(const Column& column);
    // Makes the indexes the library lacks. Call inside a write transaction.
    static void Create(DbConnection& db);

    // "Select <what> from <table> where <column> equals ?1, letter case
    // ignored", followed by tail (an Order by clause, say), in the engine's SQL.
    // Bind Values(key). The rows may include candidates that only agree with
    // the key's ASCII part: keep those whose column equals the key.
    static QString Select(const DbConnection& db, const Column& column, const QString& what,
                          const QString& tail = {});
    // ?1 the key, ?2 and ?3 the range of NOCASE index entries that can equal it.
    static QStringList Values(const QString& key);
};

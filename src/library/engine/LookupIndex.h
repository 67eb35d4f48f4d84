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
//
// The spells' names are held unique by their index, under that same fold: it
// is finer than the library's comparison (which ignores the case of every
// letter), so it never refuses a name the library holds apart from every
// stored one, and needs nothing but the engine to keep, whichever program
// writes. New libraries have it; upgrade makes it where the stored names
// allow.
class LookupIndex {
public:
    struct Column {
        QString table;
        QString column;
        bool unique = false;  // no two rows' columns alike under the index's fold
    };
    // The columns, each the key of its rows. Functions, so that statements
    // built while the program starts can use them.
    static const Column& SpellName();    // Spells.Name
    static const Column& SchoolSpell();  // SpellandSphere.Name
    static const Column& BookHeader();   // SpellCasters.Spellbook
    static const Column& BookList();     // Spellbook.Caster
    static const std::vector<Column>& Columns();

    static QString IndexName(const Column& column);
    // Makes every index of a new library, in its transaction.
    static void Create(DbConnection& db);
    // The columns whose index is missing.
    static std::vector<Column> Missing(DbConnection& db);
    // At the start of an import, in its transaction: makes the indexes the
    // library lacks, each one not unique so that no stored row can stop the
    // import, where the login may (on a server, only the tables' owner).
    // Returns, for a login that may not and goes on without them, more
    // slowly, the sentence that tells it what the owner runs; else empty.
    static QString CreateMissing(DbConnection& db);

    // How stored rows are compared when looking for a name held twice: by
    // the index's fold, letter case ignored for A to Z only, or by the
    // library's comparison.
    enum class Fold { Index, Library };
    // The spells' names held by more than one stored spell under fold, each
    // group in stored order, the groups in the order of their first.
    static std::vector<QStringList> SharedNames(DbConnection& db, Fold fold);
    struct Uniqueness {
        bool madeNow = false;
        // What keeps it from being made: names alike under the index's fold.
        std::vector<QStringList> clashes;
    };
    // Makes the spells' names' index unique, in place of one that is not,
    // unless stored names clash. Call inside a write transaction.
    static Uniqueness MakeUnique(DbConnection& db);

    // "Select <what> from <table> where <column> equals ?1, letter case
    // ignored", followed by tail (an Order by clause, say), in the engine's SQL.
    // Bind Values(key). The rows may include candidates that only agree with
    // the key's ASCII part: keep those whose column equals the key.
    static QString Select(const DbConnection& db, const Column& column, const QString& what,
                          const QString& tail = {});
    // ?1 the key, ?2 and ?3 the range of NOCASE index entries that can equal it.
    static QStringList Values(const QString& key);
};

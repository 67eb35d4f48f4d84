// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class DbConnection;

// The one description of a spell library's tables: the five tables, their
// columns in stored order, and what each column holds. The engines' CREATE
// statements, the reads, the writes and every statement that names a table or
// a column are made from it; no other file spells those names. Every value is
// text; Description holds long multi-line text.
//
// A new column is one row of its table in LibrarySchema.cpp, saying what it
// holds; LibraryVersion then raises Current and adds to Upgrade the step that
// adds the column to a library of an older version.
class LibrarySchema {
public:
    // The tables, in the order they are made, copied and written.
    enum TableId : int { SchoolNames, Spells, SpellSchools, BookHeaders, BookLists };

    // What the columns of a table hold. In Spells a column holds a field of
    // the spell record (TW_Spell::Field), in BookHeaders a field of the
    // spellbook header (SpellbookHeader's positions); the others are these.
    enum SchoolNamesColumn : int { SchoolName };
    enum SpellSchoolsColumn : int { SchoolSpell, SchoolOfSpell };
    enum BookListsColumn : int { ListBook, ListSpell };

    struct Table {
        TableId id;
        QString name;
        QStringList columns;     // in stored order
        std::vector<int> holds;  // what each column holds, in the same order
        QStringList shown;       // how a message names each column's value

        // The table as a statement on db names it (Qualified).
        QString Quoted(const DbConnection& db) const;
        // The column that holds what.
        const QString& Column(int what) const;
        QString QuotedColumn(int what) const;
        // Every column, quoted and comma-separated, in the order of what they
        // hold: a row read through it has what i at position i.
        QString SelectList() const;
        // How a message names the value of a column; the column's own name
        // when the table has no such column.
        QString Shown(const QString& column) const;
    };
    static const std::vector<Table>& Tables();
    static const Table& Of(TableId table);
    // The table of that name, or null.
    static const Table* Named(const QString& name);

    // A table (or an index) of the library as a statement on db names it: in
    // the schema db found the library's tables in, where the engine has
    // schemas, so that no table of that name elsewhere is ever read or
    // written in its place. Every statement that names a table goes through
    // here.
    static QString Qualified(const DbConnection& db, const QString& table);

    // CREATE TABLE statements, each column of the given type; rowid, when
    // given, is a first column that stands for the engine's row number.
    static QString CreateStatements(const DbConnection& db, const QString& columnType,
                                    const QString& rowid = {});
    // Fills Sphere Names with the given school names, in their order.
    static void AddSchools(DbConnection& db, const QStringList& schools);
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/LibrarySchema.h"

#include "library/engine/DbConnection.h"
#include "library/engine/DbStatement.h"
#include "model/SpellbookHeader.h"
#include "model/TW_Spell.h"

#include <iterator>

namespace {

// One column: its name, what it holds, and the word a message names its value
// by where that is not the name.
struct ColumnRow {
    // The column's name as stored in the table and as statements quote it.
    const char16_t* name;
    // The number of what the column holds: a TW_Spell field, a SpellbookHeader position, or one of
    // LibrarySchema's own column enums, depending on the table.
    int holds;
    // Left null where a message can use the column's own name; Described puts the name in its
    // place.
    const char16_t* shown = nullptr;
};

// The order of rows in each array is the stored column order: Described keeps it in
// Table::columns, and CreateStatements makes the table's columns in that order.
constexpr ColumnRow SchoolNameColumns[] = {
    {u"Sphere_Name", LibrarySchema::SchoolName},
};

constexpr ColumnRow SpellColumns[] = {
    {u"Name", TW_Spell::Name, u"name"},
    {u"Lvl", TW_Spell::Level, u"level"},
    {u"Frequency", TW_Spell::Frequency},
    {u"Book", TW_Spell::BookNumber},
    {u"Page", TW_Spell::PageNumber},
    {u"Components", TW_Spell::Components},
    {u"Range", TW_Spell::Range},
    {u"Duration", TW_Spell::Duration},
    {u"Area of Effect", TW_Spell::AreaOfEffect},
    {u"Casting Time", TW_Spell::CastingTime},
    {u"Casting Time Type", TW_Spell::CastingTimeType},
    {u"Saving Throw", TW_Spell::SavingThrow},
    {u"Description", TW_Spell::Description},
    {u"Author", TW_Spell::Author},
};

constexpr ColumnRow SpellSchoolColumns[] = {
    {u"Name", LibrarySchema::SchoolSpell, u"name"},
    {u"Sphere", LibrarySchema::SchoolOfSpell, u"school"},
};

// The nine level columns hold consecutive positions from FirstLevelField, so First holds
// FirstLevelField and Ninth holds FirstLevelField + 8.
constexpr ColumnRow BookHeaderColumns[] = {
    {u"Spellbook", SpellbookHeader::NameField, u"name"},
    {u"Lvl", SpellbookHeader::LevelField, u"level"},
    {u"Race", SpellbookHeader::RaceField},
    {u"Class", SpellbookHeader::ClassField},
    {u"First", SpellbookHeader::FirstLevelField},
    {u"Second", SpellbookHeader::FirstLevelField + 1},
    {u"Third", SpellbookHeader::FirstLevelField + 2},
    {u"Fourth", SpellbookHeader::FirstLevelField + 3},
    {u"Fifth", SpellbookHeader::FirstLevelField + 4},
    {u"Sixth", SpellbookHeader::FirstLevelField + 5},
    {u"Seventh", SpellbookHeader::FirstLevelField + 6},
    {u"Eighth", SpellbookHeader::FirstLevelField + 7},
    {u"Ninth", SpellbookHeader::FirstLevelField + 8},
};

constexpr ColumnRow BookListColumns[] = {
    {u"Caster", LibrarySchema::ListBook, u"name"},
    {u"SpellName", LibrarySchema::ListSpell, u"list"},
};

// Each of the count things a table holds is in exactly one column, so reads
// and writes can walk either the columns or what they hold.
template <std::size_t N>
constexpr bool HoldsEachOnce(const ColumnRow (&columns)[N], std::size_t count) {
    // A row count equal to count, with each value from 0 to count - 1 found exactly once, makes
    // holds a permutation of 0..count-1. For example, {1, 0} with count 2 passes, while {0, 0}
    // fails when what is 1 and found is 0.
    if (N != count) return false;
    for (std::size_t what = 0; what < count; ++what) {
        std::size_t found = 0;
        for (const ColumnRow& column : columns) found += column.holds == int(what) ? 1 : 0;
        if (found != 1) return false;
    }
    return true;
}
// Checked as the file compiles: a duplicate holds value, or a row added without raising
// FieldCount, stops the build instead of reaching SelectList.
static_assert(HoldsEachOnce(SchoolNameColumns, 1));
static_assert(HoldsEachOnce(SpellColumns, TW_Spell::FieldCount));
static_assert(HoldsEachOnce(SpellSchoolColumns, 2));
static_assert(HoldsEachOnce(BookHeaderColumns, SpellbookHeader::FieldCount));
static_assert(HoldsEachOnce(BookListColumns, 2));

template <std::size_t N>
LibrarySchema::Table Described(LibrarySchema::TableId id, const char16_t* name,
                               const ColumnRow (&columns)[N]) {
    // Each row appends one entry to columns, holds and shown, so the same index names the same
    // column in all three lists.
    LibrarySchema::Table table{id, QString::fromUtf16(name), {}, {}, {}};
    for (const ColumnRow& column : columns) {
        table.columns.append(QString::fromUtf16(column.name));
        table.holds.push_back(column.holds);
        // column.shown is null for most rows, and then the column name just appended stands in for
        // it.
        table.shown.append(column.shown ? QString::fromUtf16(column.shown) : table.columns.last());
    }
    return table;
}

}  // namespace

const std::vector<LibrarySchema::Table>& LibrarySchema::Tables() {
    // Built once, on the first call. The entries must follow the TableId enumerators' order,
    // because Of indexes this vector by the enum value.
    static const std::vector<Table> tables = {
        Described(SchoolNames, u"Sphere Names", SchoolNameColumns),
        Described(Spells, u"Spells", SpellColumns),
        Described(SpellSchools, u"SpellandSphere", SpellSchoolColumns),
        Described(BookHeaders, u"SpellCasters", BookHeaderColumns),
        Described(BookLists, u"Spellbook", BookListColumns),
    };
    return tables;
}

const LibrarySchema::Table& LibrarySchema::Of(TableId table) {
    // There is no bounds check: a TableId outside the five enumerators reads past the vector.
    return Tables()[static_cast<std::size_t>(table)];
}

const LibrarySchema::Table* LibrarySchema::Named(const QString& name) {
    for (const Table& table : Tables()) {
        // This is an exact, case-sensitive comparison against the stored table names.
        if (table.name == name) return &table;
    }
    return nullptr;
}

QString LibrarySchema::Qualified(const DbConnection& db, const QString& table) {
    const QString schema = db.TablesSchema();
    // With an empty schema, only the quoted table name is returned; otherwise the result is the
    // quoted schema and the quoted table joined by a dot.
    return schema.isEmpty() ? DbConnection::Quote(table)
                            : DbConnection::Quote(schema) + u'.' + DbConnection::Quote(table);
}

QString LibrarySchema::Table::Quoted(const DbConnection& db) const { return Qualified(db, name); }

const QString& LibrarySchema::Table::Column(int what) const {
    for (std::size_t i = 0; i < holds.size(); ++i) {
        if (holds[i] == what) return columns[qsizetype(i)];
    }
    // The description holds each once (checked as it is compiled): only a
    // number that is not of this table gets here.
    static const QString none;
    // A static empty string, so that the returned reference outlives the call.
    return none;
}

QString LibrarySchema::Table::QuotedColumn(int what) const {
    return DbConnection::Quote(Column(what));
}

QString LibrarySchema::Table::SelectList() const {
    QStringList quoted;
    // This walks what from 0 upward, not the stored order. Because holds is a permutation, each
    // column appears once. For BookLists, what 0 gives "Caster" and what 1 gives "SpellName".
    for (int what = 0; what < int(holds.size()); ++what) quoted.append(QuotedColumn(what));
    return quoted.join(QStringLiteral(", "));
}

QString LibrarySchema::Table::Shown(const QString& column) const {
    const qsizetype at = columns.indexOf(column);
    // shown is parallel to columns, so the same index gives the message word. For Spells, "Lvl"
    // gives "level", and "Range" gives "Range".
    return at >= 0 ? shown[at] : column;
}

QString LibrarySchema::CreateStatements(const DbConnection& db, const QString& columnType,
                                        const QString& rowid) {
    QString sql;
    for (const Table& table : Tables()) {
        QStringList columns;
        // The rowid text goes in as given, unquoted, before every other column.
        if (!rowid.isEmpty()) columns.append(rowid);
        for (const QString& column : table.columns)
            columns.append(DbConnection::Quote(column) + u' ' + columnType);
        // All five statements are joined into one string, each ending in a semicolon, in the order
        // of Tables(). For Sphere Names with type TEXT, this gives CREATE TABLE <qualified name>
        // (<quoted Sphere_Name> TEXT);
        sql += QStringLiteral("CREATE TABLE %1 (%2);")
                   .arg(table.Quoted(db), columns.join(QStringLiteral(", ")));
    }
    return sql;
}

void LibrarySchema::AddSchools(DbConnection& db, const QStringList& schools) {
    const Table& names = Of(SchoolNames);
    // One prepared statement serves every school, with ?1 bound again for each one.
    const std::unique_ptr<DbStatement> insert =
        db.Prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?1)")
                       .arg(names.Quoted(db), names.QuotedColumn(SchoolName)));
    for (const QString& school : schools) {
        insert->Bind(1, school);
        insert->Step();
        // Reset lets the same statement step again with the next name. An empty list inserts
        // nothing, and repeated names are inserted as often as they are given.
        insert->Reset();
    }
}

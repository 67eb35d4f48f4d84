// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/LookupIndex.h"

#include "library/engine/DbConnection.h"
#include "library/engine/LibrarySchema.h"
#include "model/SpellbookHeader.h"
#include "model/TW_Spell.h"

namespace {

LookupIndex::Column KeyOf(LibrarySchema::TableId id, int what) {
    const LibrarySchema::Table& table = LibrarySchema::Of(id);
    return {table.name, table.Column(what)};
}

}  // namespace

const LookupIndex::Column& LookupIndex::SpellName() {
    static const Column column = KeyOf(LibrarySchema::Spells, TW_Spell::Name);
    return column;
}

const LookupIndex::Column& LookupIndex::SchoolSpell() {
    static const Column column = KeyOf(LibrarySchema::SpellSchools, LibrarySchema::SchoolSpell);
    return column;
}

const LookupIndex::Column& LookupIndex::BookHeader() {
    static const Column column = KeyOf(LibrarySchema::BookHeaders, SpellbookHeader::NameField);
    return column;
}

const LookupIndex::Column& LookupIndex::BookList() {
    static const Column column = KeyOf(LibrarySchema::BookLists, LibrarySchema::ListBook);
    return column;
}

const std::vector<LookupIndex::Column>& LookupIndex::Columns() {
    static const std::vector<Column> columns = {SpellName(), SchoolSpell(), BookHeader(),
                                                BookList()};
    return columns;
}

QString LookupIndex::IndexName(const Column& column) {
    return QStringLiteral("TW_") + column.table + u'_' + column.column;
}

void LookupIndex::Create(DbConnection& db) {
    for (const Column& c : Columns()) {
        db.CreateLookupIndex(IndexName(c), LibrarySchema::Qualified(db, c.table),
                             DbConnection::Quote(c.column));
    }
}

QString LookupIndex::Select(const DbConnection& db, const Column& c, const QString& what,
                            const QString& tail) {
    QString sql = QStringLiteral("Select %1 from %2 where %3")
                      .arg(what, LibrarySchema::Qualified(db, c.table),
                           db.CaseBlindCandidates(DbConnection::Quote(c.column)));
    if (!tail.isEmpty()) sql += u' ' + tail;
    return sql;
}

QStringList LookupIndex::Values(const QString& key) {
    // An equal value agrees with the key's ASCII characters up to its first
    // other one, where it has a character outside ASCII too, and it has as many
    // characters as the key. The range holds every text that does so.
    qsizetype ascii = 0;
    while (ascii < key.size() && key.at(ascii).unicode() < 0x80) ++ascii;
    if (ascii == key.size()) return {key, key, key};
    const QStringView prefix = QStringView(key).left(ascii);
    const qsizetype rest = QStringView(key).mid(ascii).toUcs4().size();
    QString highest = prefix.toString();
    const char32_t last = 0x10FFFF;
    for (qsizetype i = 0; i < rest; ++i) highest += QString::fromUcs4(&last, 1);
    return {key, prefix.toString() + QChar(0x80), highest};
}

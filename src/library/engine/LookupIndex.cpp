// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/LookupIndex.h"

#include "library/engine/CaseBlindCollation.h"
#include "library/engine/DbConnection.h"
#include "library/engine/DbStatement.h"
#include "library/engine/LibrarySchema.h"
#include "library/engine/LibraryVersion.h"
#include "model/SpellbookHeader.h"
#include "model/TW_Spell.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace {

LookupIndex::Column KeyOf(LibrarySchema::TableId id, int what, bool unique = false) {
    const LibrarySchema::Table& table = LibrarySchema::Of(id);
    // The index column comes from the schema's table and column names, so no name is spelled here.
    // unique defaults to false.
    return {table.name, table.Column(what), unique};
}

// The index's fold: A to Z as a to z, every other character as it is, as the
// file engine's NOCASE and the server's lower() under "C" compare.
QString IndexFold(const QString& text) {
    // Only the UTF-16 units A to Z change, each by the gap between 'a' and 'A'. "Fire Ball"
    // becomes "fire ball"; "É" and surrogate pairs stay as they are.
    QString folded = text;
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return folded;
}

// Plain double quotes with no escaping; this is used only to name indexes in a message.
QString Quoted(const QString& name) { return u'"' + name + u'"'; }

}  // namespace

const LookupIndex::Column& LookupIndex::SpellName() {
    // The spells' name index is the only one built with unique set to true.
    static const Column column = KeyOf(LibrarySchema::Spells, TW_Spell::Name, true);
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
    // The order here matters: Missing pairs each entry with the state at the same position.
    static const std::vector<Column> columns = {SpellName(), SchoolSpell(), BookHeader(),
                                                BookList()};
    return columns;
}

QString LookupIndex::IndexName(const Column& column) {
    // For example, table "Spells" and column "Name" give "TW_Spells_Name".
    return QStringLiteral("TW_") + column.table + u'_' + column.column;
}

void LookupIndex::Create(DbConnection& db) {
    for (const Column& c : Columns()) {
        db.CreateLookupIndex(IndexName(c), LibrarySchema::Qualified(db, c.table),
                             DbConnection::Quote(c.column), c.unique);
    }
}

std::vector<LookupIndex::Column> LookupIndex::Missing(DbConnection& db) {
    QStringList names;
    for (const Column& c : Columns()) names.append(IndexName(c));
    const std::vector<DbConnection::IndexState> states = db.IndexStates(names);
    std::vector<Column> missing;
    // States are matched by position; the loop stops at the shorter of the two lists.
    for (std::size_t i = 0; i < Columns().size() && i < states.size(); ++i) {
        if (states[i] == DbConnection::IndexState::Missing) missing.push_back(Columns()[i]);
    }
    return missing;
}

QString LookupIndex::CreateMissing(DbConnection& db) {
    const std::vector<Column> missing = Missing(db);
    if (missing.empty()) return {};
    // An empty answer lets this connection make the indexes itself. Otherwise, the returned role
    // is named in the message as the one who must.
    const QString owner = db.OtherIndexMaker();
    if (owner.isEmpty()) {
        for (const Column& c : missing) {
            // Even the spells' name index is made plain here, because only MakeUnique checks for
            // clashing names before making it unique.
            db.CreateLookupIndex(IndexName(c), LibrarySchema::Qualified(db, c.table),
                                 DbConnection::Quote(c.column), false);
        }
        return {};
    }
    QStringList names;
    for (const Column& c : missing) names.append(Quoted(IndexName(c)));
    // One missing index gives "the lookup index" and "it"; two or more give "the lookup indexes"
    // and "them", with the quoted names joined by commas.
    return QStringLiteral(
               "The spell library %1 lacks %2 %3, so this import goes on more slowly; "
               "its owner (the role \"%4\") makes %5 again with \"tw-library "
               "upgrade\".")
        .arg(LibraryVersion::Named(db),
             names.size() == 1 ? QStringLiteral("the lookup index")
                               : QStringLiteral("the lookup indexes"),
             names.join(QStringLiteral(", ")), owner,
             names.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));
}

std::vector<QStringList> LookupIndex::SharedNames(DbConnection& db, Fold fold) {
    const Column& c = SpellName();
    const QString column = DbConnection::Quote(c.column);
    const std::unique_ptr<DbStatement> names =
        db.Prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL ORDER BY rowid")
                       .arg(column, LibrarySchema::Qualified(db, c.table)));
    std::vector<QStringList> groups;
    std::unordered_map<std::u32string, std::size_t> byKey;
    while (names->Step()) {
        const QString name = names->ColumnText(0);
        const std::u32string key =
            fold == Fold::Index ? IndexFold(name).toStdU32String() : CaseBlindCollation::Key(name);
        // A new key gets the next group index. For example, "Fireball", "fireball" and "Light"
        // give [[Fireball, fireball], [Light]].
        const auto [at, added] = byKey.try_emplace(key, groups.size());
        if (added) groups.emplace_back();
        groups[at->second].append(name);
    }
    // Only names shared by two or more rows are kept, so [Light] is dropped.
    std::erase_if(groups, [](const QStringList& group) { return group.size() < 2; });
    return groups;
}

LookupIndex::Uniqueness LookupIndex::MakeUnique(DbConnection& db) {
    // The spells' names are the one unique column.
    const Column& c = SpellName();
    const QString name = IndexName(c);
    // at(0) throws if IndexStates returns no state.
    const DbConnection::IndexState state = db.IndexStates({name}).at(0);
    Uniqueness done;
    // If the index is already unique, nothing is done, and madeNow and clashes stay empty.
    if (state == DbConnection::IndexState::Unique) return done;
    // Asked first: a unique index that fails to build spoils a server's
    // transaction, and the names that clash are what the owner needs.
    done.clashes = SharedNames(db, Fold::Index);
    // When names clash, the library is left unchanged, with madeNow false, and the groups are
    // returned to the caller.
    if (!done.clashes.empty()) return done;
    if (state == DbConnection::IndexState::Plain)
        db.Exec(QStringLiteral("DROP INDEX ") + LibrarySchema::Qualified(db, name));
    db.CreateLookupIndex(name, LibrarySchema::Qualified(db, c.table), DbConnection::Quote(c.column),
                         true);
    done.madeNow = true;
    return done;
}

QString LookupIndex::Select(const DbConnection& db, const Column& c, const QString& what,
                            const QString& tail) {
    // what and tail are inserted verbatim; the connection supplies the case-blind condition on the
    // quoted column.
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
    // An all-ASCII key gives its own value three times: "abc" gives {abc, abc, abc}.
    if (ascii == key.size()) return {key, key, key};
    const QStringView prefix = QStringView(key).left(ascii);
    // This counts code points, not UTF-16 units, so a surrogate pair adds one U+10FFFF.
    const qsizetype rest = QStringView(key).mid(ascii).toUcs4().size();
    QString highest = prefix.toString();
    const char32_t last = 0x10FFFF;
    for (qsizetype i = 0; i < rest; ++i) highest += QString::fromUcs4(&last, 1);
    // For example, "aé" gives ascii 1, prefix "a" and rest 1, which returns {"aé", "a" + U+0080,
    // "a" + U+10FFFF}.
    return {key, prefix.toString() + QChar(0x80), highest};
}

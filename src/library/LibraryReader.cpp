// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/LibraryReader.h"

#include "library/EngineFailuresAsErrors.h"
#include "library/NearestNames.h"
#include "library/ReadCondition.h"
#include "library/ReadTransaction.h"
#include "library/engine/CaseBlindCollation.h"
#include "library/engine/DbConnection.h"
#include "library/engine/DbError.h"
#include "library/engine/DbStatement.h"
#include "library/engine/LibraryEngine.h"
#include "library/engine/LibrarySchema.h"
#include "library/engine/LookupIndex.h"
#include "library/engine/TextIndex.h"
#include "model/SearchFold.h"
#include "model/SpellbookHeader.h"
#include "model/TW_Error.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <utility>

namespace {

// Both sides of each pair are sorted by the library's comparison, so a spell
// meets its school rows (and a spellbook its list) in one merging walk. Not
// every engine knows that comparison: rows come in the order they were stored
// and are sorted here, equal names keeping that order.
const LibrarySchema::Table& SchoolNameTable = LibrarySchema::Of(LibrarySchema::SchoolNames);
const LibrarySchema::Table& SpellTable = LibrarySchema::Of(LibrarySchema::Spells);
const LibrarySchema::Table& SchoolTable = LibrarySchema::Of(LibrarySchema::SpellSchools);
const LibrarySchema::Table& HeaderTable = LibrarySchema::Of(LibrarySchema::BookHeaders);
const LibrarySchema::Table& ListTable = LibrarySchema::Of(LibrarySchema::BookLists);

// Each in the order of what the columns hold: a spell row's value i is the
// record's field i, a header row's the header's field i.
const QString Spell_Columns = SpellTable.SelectList();
const QString School_Columns = SchoolTable.SelectList();
const QString Header_Columns = HeaderTable.SelectList();
const QString List_Columns = ListTable.SelectList();
const QString Spellbook_Column = HeaderTable.QuotedColumn(SpellbookHeader::NameField);

constexpr int SpellColumns = TW_Spell::FieldCount;

// A read asks the engine for at most this many keys a statement, and takes
// the whole table (as the other conditions narrow it) rather than more keys
// in all: each key costs the statement three values, and the file engine
// takes at most 999.
constexpr qsizetype KeysPerStatement = 100;
constexpr qsizetype MostKeys = 5000;

struct Select {
    QString columns;
    const LibrarySchema::Table& table;
};

// The rows of a table the condition takes, each its columns' texts: in the
// order they were stored, or in any order with the row's number last.
std::vector<QStringList> StoredRows(DbConnection& db, const Select& select,
                                    const ReadCondition& where, bool withRowid = false) {
    // With its rowid a row is put in order by the caller: asked to keep the
    // table's order, the file's engine would rather read every row than look
    // up each of many keys in the index.
    const std::unique_ptr<DbStatement> statement =
        db.Prepare(QStringLiteral("Select %1%2 from %3%4%5")
                       .arg(select.columns, withRowid ? QStringLiteral(", rowid") : QString(),
                            select.table.Quoted(db), where.Sql(),
                            withRowid ? QString() : QStringLiteral(" Order by rowid")));
    for (qsizetype i = 0; i < where.Values().size(); ++i)
        statement->Bind(int(i) + 1, where.Values()[i]);
    std::vector<QStringList> rows;
    int columns = -1;  // asked of the run's rows: a server describes no statement apart
    while (statement->Step()) {
        if (columns < 0) columns = statement->ColumnCount();
        QStringList row;
        row.reserve(columns);
        for (int column = 0; column < columns; ++column) row.append(statement->ColumnText(column));
        rows.push_back(std::move(row));
    }
    return rows;
}

// The rows the condition takes whose key column may equal one of keys under
// the library's comparison, in stored order and each once: a superset the
// caller narrows. Many keys, or a key that is empty or that a server's text
// cannot hold, take every row the condition takes.
std::vector<QStringList> RowsForKeys(DbConnection& db, const Select& select,
                                     const ReadCondition& where, const QString& keyColumn,
                                     const QStringList& keys) {
    if (keys.isEmpty()) return {};
    const QString matches = db.CaseBlindMatches(select.table.Quoted(db),
                                                DbConnection::Quote(keyColumn), db.ListedKeys());
    if (!matches.isEmpty()) {
        // Every key in one value, one statement however many; a key the
        // server's text cannot hold equals nothing it stores.
        QStringList held;
        for (const QString& key : keys)
            if (!key.contains(QChar(0))) held.append(key.isNull() ? QStringLiteral("") : key);
        if (held.isEmpty()) return {};
        ReadCondition any = where;
        any.And(matches, {db.KeyList(held)});
        return StoredRows(db, select, any);
    }
    // An empty key would be bound as NULL.
    const bool unusable = std::any_of(keys.begin(), keys.end(), [](const QString& key) {
        return key.isEmpty() || key.contains(QChar(0));
    });
    if (unusable || keys.size() > MostKeys) return StoredRows(db, select, where);
    std::map<qint64, QStringList> byRowid;
    for (qsizetype from = 0; from < keys.size(); from += KeysPerStatement) {
        ReadCondition batch = where;
        batch.AndAnyKey(db, DbConnection::Quote(keyColumn), keys.mid(from, KeysPerStatement));
        for (QStringList& row : StoredRows(db, select, batch, true)) {
            const qint64 rowid = row.takeLast().toLongLong();
            byRowid.emplace(rowid, std::move(row));
        }
    }
    std::vector<QStringList> rows;
    rows.reserve(byRowid.size());
    for (auto& [rowid, row] : byRowid) rows.push_back(std::move(row));
    return rows;
}

// Rows sorted by their first column, rows of equal keys in the order given.
std::vector<QStringList> SortedRows(std::vector<QStringList> rows) {
    std::vector<QString> keys;
    keys.reserve(rows.size());
    for (const QStringList& row : rows) keys.push_back(row.first());
    std::vector<std::size_t> order;
    CaseBlindCollation::StableSort(keys, order);
    std::vector<QStringList> sorted;
    sorted.reserve(rows.size());
    for (const std::size_t i : order) sorted.push_back(std::move(rows[i]));
    return sorted;
}

struct KeyedText {
    QString key;
    QString text;
};

std::vector<KeyedText> KeyedRows(std::vector<QStringList> rows) {
    std::vector<KeyedText> result;
    result.reserve(rows.size());
    for (QStringList& row : SortedRows(std::move(rows))) result.push_back({row[0], row[1]});
    return result;
}

// The texts of the rows whose key equals key, from a walk position that only
// moves forward while the keys asked for grow.
QStringList TakeGroup(const std::vector<KeyedText>& rows, std::size_t& from, const QString& key) {
    while (from < rows.size() && CaseBlindCollation::Compare(rows[from].key, key) < 0) ++from;
    QStringList group;
    for (std::size_t i = from;
         i < rows.size() && CaseBlindCollation::Compare(rows[i].key, key) == 0; ++i) {
        group.append(rows[i].text);
    }
    return group;
}

// The spells of the rows, ordered by name, each with the school rows of its
// name (which may hold others too).
TW_SpellCollection Assembled(std::vector<QStringList> spellRows,
                             std::vector<QStringList> schoolRows) {
    const std::vector<KeyedText> schools = KeyedRows(std::move(schoolRows));
    TW_SpellCollection spells;
    spells.reserve(spellRows.size());
    std::size_t walk = 0;
    for (const QStringList& row : SortedRows(std::move(spellRows))) {
        auto spell = std::make_shared<TW_Spell>();
        for (int field = 0; field < SpellColumns; ++field)
            spell->SetFieldText(TW_Spell::Field(field), row[field]);
        spell->Set_Spell_Schools_Collection(
            std::make_shared<QStringList>(TakeGroup(schools, walk, spell->Fetch_Spell_Name())));
        spells.push_back(std::move(spell));
    }
    return spells;
}

// Every school row as KeyedRows gives them, read one row at a time, each
// school's name held once however many rows name it.
std::vector<KeyedText> SharedSchoolRows(DbConnection& db) {
    const std::unique_ptr<DbStatement> statement =
        db.Prepare(QStringLiteral("Select %1 from %2 Order by rowid")
                       .arg(School_Columns, SchoolTable.Quoted(db)));
    std::vector<KeyedText> rows;
    QHash<QString, QString> names;
    while (statement->Step()) {
        const QString school = statement->ColumnText(1);
        auto held = names.constFind(school);
        if (held == names.cend()) held = names.insert(school, school);
        rows.push_back({statement->ColumnText(0), held.value()});
    }
    std::vector<QString> keys;
    keys.reserve(rows.size());
    for (const KeyedText& row : rows) keys.push_back(row.key);  // shared, not copied
    std::vector<std::size_t> order;
    CaseBlindCollation::StableSort(keys, order);
    keys = {};
    std::vector<KeyedText> sorted;
    sorted.reserve(rows.size());
    for (const std::size_t i : order) sorted.push_back(std::move(rows[i]));
    return sorted;
}

QStringList Names(const std::vector<QStringList>& rows) {
    QStringList names;
    names.reserve(qsizetype(rows.size()));
    for (const QStringList& row : rows) names.append(row.first());
    return names;
}

// The spells' schools: the school rows of their names.
std::vector<QStringList> SchoolRowsOf(DbConnection& db, const std::vector<QStringList>& spellRows) {
    return RowsForKeys(db, {School_Columns, SchoolTable}, {},
                       SchoolTable.Column(LibrarySchema::SchoolSpell), Names(spellRows));
}

// Whether the engine finds the candidates of many keys in one statement (a
// server): reads then come whole in one statement each.
bool MatchesInOneStatement(const DbConnection& db) {
    return !db.CaseBlindMatches(SpellTable.Quoted(db), SpellTable.QuotedColumn(TW_Spell::Name),
                                db.ListedKeys())
                .isEmpty();
}

// The spells the condition takes, with their schools, from one statement: its
// own snapshot, so no transaction (and no round trip to begin or end one) is
// needed. The spell rows come first, then the school rows of their names,
// each in stored order behind a mark of its kind.
TW_SpellCollection SpellsWithSchools(DbConnection& db, const QString& spellColumns,
                                     const ReadCondition& where) {
    const QString spells = SpellTable.Quoted(db);
    const QString schools = SchoolTable.Quoted(db);
    const QString spellName = SpellTable.QuotedColumn(TW_Spell::Name);
    QStringList padding;
    for (int i = 2; i < SpellColumns; ++i) padding.append(QStringLiteral("Null"));
    // The condition's values are used twice under the same numbers.
    const QString sql =
        QStringLiteral(
            "Select 0, rowid, %1 from %2%3 Union All Select 1, rowid, %4, %5 from %6"
            " where %7 Order by 1, 2")
            .arg(spellColumns, spells, where.Sql(), School_Columns, padding.join(u", "), schools,
                 db.CaseBlindMatches(
                     schools, SchoolTable.QuotedColumn(LibrarySchema::SchoolSpell),
                     QStringLiteral("Select %1 from %2%3").arg(spellName, spells, where.Sql())));
    const std::unique_ptr<DbStatement> statement = db.Prepare(sql);
    for (qsizetype i = 0; i < where.Values().size(); ++i)
        statement->Bind(int(i) + 1, where.Values()[i]);
    std::vector<QStringList> spellRows;
    std::vector<QStringList> schoolRows;
    while (statement->Step()) {
        const bool spell = statement->ColumnInt64(0) == 0;
        QStringList row;
        for (int column = 2; column < (spell ? 2 + SpellColumns : 4); ++column)
            row.append(statement->ColumnText(column));
        (spell ? spellRows : schoolRows).push_back(std::move(row));
    }
    return Assembled(std::move(spellRows), std::move(schoolRows));
}

}  // namespace

LibraryReader::LibraryReader(const LibrarySettings& settings)
    : m_db(EngineFailuresAsErrors([&settings] { return LibraryEngine::Open(settings); })) {}

LibraryReader::~LibraryReader() = default;

void LibraryReader::WithoutDescriptions() { m_descriptions = false; }

QString LibraryReader::SpellSelectList() const {
    if (m_descriptions) return Spell_Columns;
    QStringList columns;
    for (int field = 0; field < SpellColumns; ++field) {
        columns.append(field == TW_Spell::Description ? QStringLiteral("''")
                                                      : SpellTable.QuotedColumn(field));
    }
    return columns.join(QStringLiteral(", "));
}

const TW_SpellCollection& LibraryReader::AllSpells() {
    if (m_all) return *m_all;
    m_all = EngineFailuresAsErrors([this] {
        // One read transaction, so spells and schools come from the same state.
        const ReadTransaction snapshot(*m_db);
        std::vector<QStringList> schools = StoredRows(*m_db, {School_Columns, SchoolTable}, {});
        return Assembled(StoredRows(*m_db, {SpellSelectList(), SpellTable}, {}),
                         std::move(schools));
    });
    return *m_all;
}

void LibraryReader::SpellsInParts(qsizetype partSize,
                                  const std::function<void(TW_SpellCollection)>& take) {
    partSize = std::clamp<qsizetype>(partSize, 1, KeysPerStatement * 5);
    EngineFailuresAsErrors([this, partSize, &take] {
        const ReadTransaction snapshot(*m_db);
        // The names alone set the order; each part's rows are then taken by
        // rowid. Asked in no order, the engine may read them from an index
        // rather than the whole table; names equal to the library then keep
        // their stored order by their rowids.
        std::vector<std::pair<QString, qint64>> named;
        {
            const std::unique_ptr<DbStatement> statement = m_db->Prepare(
                QStringLiteral("Select %1, rowid from %2")
                    .arg(SpellTable.QuotedColumn(TW_Spell::Name), SpellTable.Quoted(*m_db)));
            while (statement->Step())
                named.emplace_back(statement->ColumnText(0), statement->ColumnInt64(1));
        }
        std::vector<std::size_t> order;
        {
            std::vector<QString> keys;
            keys.reserve(named.size());
            for (const auto& row : named) keys.push_back(row.first);
            CaseBlindCollation::StableSort(keys, order);
        }
        for (std::size_t run = 0; run < order.size();) {
            std::size_t end = run + 1;
            while (end < order.size() && CaseBlindCollation::Compare(named[order[run]].first,
                                                                     named[order[end]].first) == 0)
                ++end;
            if (end - run > 1) {
                std::sort(order.begin() + std::ptrdiff_t(run), order.begin() + std::ptrdiff_t(end),
                          [&](std::size_t a, std::size_t b) {
                              return named[a].second < named[b].second;
                          });
            }
            run = end;
        }
        std::vector<TW_List> schoolsOf(order.size());
        // The first part's schools by the lookup index, name by name, so that
        // it is shown before the whole school table is read for the rest.
        const std::size_t firstPart = std::min(order.size(), std::size_t(partSize));
        {
            const std::unique_ptr<DbStatement> lookup =
                m_db->Prepare(LookupIndex::Select(*m_db, LookupIndex::SchoolSpell(), School_Columns,
                                                  QStringLiteral(" Order by rowid")));
            for (std::size_t i = 0; i < firstPart; ++i) {
                const QString& name = named[order[i]].first;
                auto list = std::make_shared<QStringList>();
                const QStringList values = LookupIndex::Values(name);
                for (qsizetype v = 0; v < values.size(); ++v) lookup->Bind(int(v) + 1, values[v]);
                while (lookup->Step()) {
                    if (CaseBlindCollation::Compare(lookup->ColumnText(0), name) == 0)
                        list->append(lookup->ColumnText(1));
                }
                lookup->Reset();
                schoolsOf[i] = std::move(list);
            }
        }
        const auto deliver = [&](std::size_t from, std::size_t to) {
            QStringList marks;
            for (std::size_t i = from; i < to; ++i)
                marks.append(u'?' + QString::number(i - from + 1));
            const std::unique_ptr<DbStatement> statement =
                m_db->Prepare(QStringLiteral("Select %1, rowid from %2 where rowid in (%3)")
                                  .arg(Spell_Columns, SpellTable.Quoted(*m_db), marks.join(u',')));
            for (std::size_t i = from; i < to; ++i)
                statement->BindInt64(int(i - from + 1), named[order[i]].second);
            std::map<qint64, TW_SpellRef> byRowid;
            while (statement->Step()) {
                auto spell = std::make_shared<TW_Spell>();
                for (int field = 0; field < SpellColumns; ++field)
                    spell->SetFieldText(TW_Spell::Field(field), statement->ColumnText(field));
                byRowid.emplace(statement->ColumnInt64(SpellColumns), std::move(spell));
            }
            TW_SpellCollection part;
            part.reserve(to - from);
            for (std::size_t i = from; i < to; ++i) {
                const auto found = byRowid.find(named[order[i]].second);
                if (found == byRowid.end()) continue;
                found->second->Set_Spell_Schools_Collection(schoolsOf[i]);
                part.push_back(std::move(found->second));
            }
            take(std::move(part));
        };
        if (firstPart > 0) deliver(0, firstPart);
        {
            const std::vector<KeyedText> schools = SharedSchoolRows(*m_db);
            QHash<QString, TW_List> shared;
            std::size_t walk = 0;
            for (std::size_t i = firstPart; i < order.size(); ++i) {
                const QStringList group = TakeGroup(schools, walk, named[order[i]].first);
                TW_List& list = shared[group.join(QChar(0))];
                if (!list) list = std::make_shared<QStringList>(group);
                schoolsOf[i] = list;
            }
        }
        for (std::size_t from = firstPart; from < order.size(); from += std::size_t(partSize))
            deliver(from, std::min(order.size(), from + std::size_t(partSize)));
        return 0;
    });
}

TW_SpellCollection LibraryReader::Candidates(const SpellFilter& filter) {
    return EngineFailuresAsErrors([this, &filter] {
        const bool oneStatement = MatchesInOneStatement(*m_db);
        std::optional<ReadTransaction> snapshot;
        if (!oneStatement) snapshot.emplace(*m_db);
        // Each condition takes at least the spells the filter takes; the
        // filter itself then decides.
        ReadCondition where;
        if (filter.level && !filter.level->isEmpty() && !filter.level->contains(QChar(0)) &&
            !filter.level->contains(QChar::ReplacementCharacter)) {
            // An empty level also takes a level never stored; a replacement
            // character may stand for bytes that were not UTF-8.
            where.And(QStringLiteral("Cast(%1 As text) = ?1")
                          .arg(SpellTable.QuotedColumn(TW_Spell::Level)),
                      {*filter.level});
        }
        for (const auto& [part, column] : {std::pair{&filter.name, TW_Spell::Name},
                                           std::pair{&filter.caster, TW_Spell::Author}}) {
            const QString pattern = SearchFold::PartPattern(*part);
            if (pattern.isEmpty()) continue;
            where.And(m_db->AccentBlindPartCandidates(SpellTable.QuotedColumn(column)), {pattern});
        }
        if (!filter.text.IsEmpty() && TextIndexed()) {
            const TextIndex::Condition text = TextIndex::Candidates(*m_db, filter.text);
            if (!text.sql.isEmpty()) where.And(text.sql, {text.value});
        }
        const Select spells{SpellSelectList(), SpellTable};
        if (oneStatement) {
            // The spells of the wanted schools are those named by their rows:
            // candidates, which the filter then decides.
            if (!filter.schools.isEmpty()) {
                ReadCondition ofSchools;
                ofSchools.AndAnyKey(*m_db, SchoolTable.QuotedColumn(LibrarySchema::SchoolOfSpell),
                                    filter.schools);
                where.And(m_db->CaseBlindMatches(
                              SpellTable.Quoted(*m_db), SpellTable.QuotedColumn(TW_Spell::Name),
                              QStringLiteral("Select %1 from %2%3")
                                  .arg(SchoolTable.QuotedColumn(LibrarySchema::SchoolSpell),
                                       SchoolTable.Quoted(*m_db), ofSchools.Sql())),
                          ofSchools.Values());
            }
            return SpellsWithSchools(*m_db, SpellSelectList(), where);
        }
        std::vector<QStringList> rows;
        if (filter.schools.isEmpty()) {
            rows = StoredRows(*m_db, spells, where);
        } else {
            // The spells of the wanted schools are those named by their rows.
            QStringList named;
            for (const QStringList& row :
                 RowsForKeys(*m_db, {School_Columns, SchoolTable}, {},
                             SchoolTable.Column(LibrarySchema::SchoolOfSpell), filter.schools)) {
                if (std::any_of(filter.schools.begin(), filter.schools.end(),
                                [&row](const QString& wanted) {
                                    return CaseBlindCollation::Compare(row[1], wanted) == 0;
                                }))
                    named.append(row[0]);
            }
            rows = RowsForKeys(*m_db, spells, where, SpellTable.Column(TW_Spell::Name), named);
        }
        std::vector<QStringList> schools = SchoolRowsOf(*m_db, rows);
        return Assembled(std::move(rows), std::move(schools));
    });
}

bool LibraryReader::TextIndexed() {
    if (!m_textIndexed) {
        m_textIndexed = EngineFailuresAsErrors([this] { return TextIndex::Present(*m_db); });
    }
    return *m_textIndexed;
}

TW_SpellCollection LibraryReader::Spells(const SpellFilter& filter) {
    if (filter.IsEmpty()) return AllSpells();
    if (!filter.schools.isEmpty()) RequireKnownSchools(filter.schools);
    // The text is looked through once, for matching and ranking alike.
    SpellFilter rest = filter;
    rest.text = {};
    TW_SpellCollection matching;
    for (const TW_SpellRef& spell : m_all ? *m_all : Candidates(filter)) {
        if (rest.Matches(*spell)) matching.push_back(spell);
    }
    filter.text.Select(matching);
    return matching;
}

std::vector<StoredSpellbook> LibraryReader::Spellbooks() {
    return EngineFailuresAsErrors([this] {
        const ReadTransaction snapshot(*m_db);
        const std::vector<KeyedText> lists =
            KeyedRows(StoredRows(*m_db, {List_Columns, ListTable}, {}));
        std::vector<StoredSpellbook> books;
        std::size_t walk = 0;
        for (QStringList& row : SortedRows(StoredRows(*m_db, {Header_Columns, HeaderTable}, {}))) {
            StoredSpellbook book;
            book.header = std::move(row);
            book.spells = TakeGroup(lists, walk, book.header.first());
            books.push_back(std::move(book));
        }
        return books;
    });
}

QStringList LibraryReader::Schools() {
    return EngineFailuresAsErrors([this] {
        const std::unique_ptr<DbStatement> rows =
            m_db->Prepare(QStringLiteral("Select %1 from %2 Order by rowid")
                              .arg(SchoolNameTable.QuotedColumn(LibrarySchema::SchoolName),
                                   SchoolNameTable.Quoted(*m_db)));
        QStringList schools;
        while (rows->Step()) schools.append(rows->ColumnText(0));
        return schools;
    });
}

void LibraryReader::RequireKnownSchools(const QStringList& wanted) {
    // A misspelt school would otherwise match nothing and look like an empty
    // result. The library's schools are its list and those its spells hold,
    // which an import takes from the files as they are.
    const auto known = [](const QStringList& schools, const QString& school) {
        return std::any_of(schools.begin(), schools.end(), [&school](const QString& held) {
            return CaseBlindCollation::Compare(held, school) == 0;
        });
    };
    const QStringList listed = Schools();
    QStringList unknown;
    for (const QString& school : wanted)
        if (!known(listed, school)) unknown.append(school);
    if (unknown.isEmpty()) return;
    EngineFailuresAsErrors([&] {
        const ReadTransaction snapshot(*m_db);
        QStringList held;
        for (const QStringList& row :
             RowsForKeys(*m_db, {School_Columns, SchoolTable}, {},
                         SchoolTable.Column(LibrarySchema::SchoolOfSpell), unknown))
            held.append(row[1]);
        for (const QString& school : unknown) {
            if (known(held, school)) continue;
            QStringList names = listed;
            const std::unique_ptr<DbStatement> inUse =
                m_db->Prepare(QStringLiteral("Select Distinct %1 from %2")
                                  .arg(SchoolTable.QuotedColumn(LibrarySchema::SchoolOfSpell),
                                       SchoolTable.Quoted(*m_db)));
            while (inUse->Step())
                if (!known(names, inUse->ColumnText(0))) names.append(inUse->ColumnText(0));
            throw TW_Error(TW_Error::InvalidPropertyValue, QStringLiteral("TW_Library"),
                           QStringLiteral("The library holds no school \"%1\".%2")
                               .arg(school, NearestNames::Suggestion(school, names)));
        }
    });
}

QStringList LibraryReader::SpellbookNames() {
    return EngineFailuresAsErrors([this] {
        const ReadTransaction snapshot(*m_db);
        QStringList names;
        for (const QStringList& row :
             SortedRows(StoredRows(*m_db, {Spellbook_Column, HeaderTable}, {})))
            names.append(row.first());
        return names;
    });
}

QStringList LibraryReader::SpellbooksListing(const QString& spell) {
    return EngineFailuresAsErrors([this, &spell] {
        const ReadTransaction snapshot(*m_db);
        std::vector<QStringList> books;
        for (QStringList& row : RowsForKeys(*m_db, {List_Columns, ListTable}, {},
                                            ListTable.Column(LibrarySchema::ListSpell), {spell})) {
            if (CaseBlindCollation::Compare(row[1], spell) == 0) books.push_back(std::move(row));
        }
        QStringList names;
        for (const QStringList& row : SortedRows(std::move(books)))
            if (names.isEmpty() || CaseBlindCollation::Compare(names.last(), row[0]) != 0)
                names.append(row[0]);
        return names;
    });
}

std::optional<StoredSpellbook> LibraryReader::Spellbook(const QString& name) {
    return EngineFailuresAsErrors([this, &name]() -> std::optional<StoredSpellbook> {
        const ReadTransaction snapshot(*m_db);
        // The first stored of the books of that name, as the listing orders them.
        for (QStringList& header :
             SortedRows(RowsForKeys(*m_db, {Header_Columns, HeaderTable}, {},
                                    HeaderTable.Column(SpellbookHeader::NameField), {name}))) {
            if (CaseBlindCollation::Compare(header.first(), name) != 0) continue;
            const std::vector<KeyedText> lists =
                KeyedRows(RowsForKeys(*m_db, {List_Columns, ListTable}, {},
                                      ListTable.Column(LibrarySchema::ListBook), {header.first()}));
            std::size_t walk = 0;
            StoredSpellbook book;
            book.spells = TakeGroup(lists, walk, header.first());
            book.header = std::move(header);
            return book;
        }
        return std::nullopt;
    });
}

TW_SpellCollection LibraryReader::SpellsNamed(const QStringList& names, QStringList& missing) {
    const TW_SpellCollection all = m_all ? *m_all : EngineFailuresAsErrors([this, &names] {
        if (MatchesInOneStatement(*m_db)) {
            // A key the server's text cannot hold equals nothing it stores.
            QStringList held;
            for (const QString& name : names)
                if (!name.contains(QChar(0)))
                    held.append(name.isNull() ? QStringLiteral("") : name);
            if (held.isEmpty()) return TW_SpellCollection();
            ReadCondition any;
            any.And(
                m_db->CaseBlindMatches(SpellTable.Quoted(*m_db),
                                       SpellTable.QuotedColumn(TW_Spell::Name), m_db->ListedKeys()),
                {m_db->KeyList(held)});
            return SpellsWithSchools(*m_db, SpellSelectList(), any);
        }
        const ReadTransaction snapshot(*m_db);
        std::vector<QStringList> rows = RowsForKeys(*m_db, {SpellSelectList(), SpellTable}, {},
                                                    SpellTable.Column(TW_Spell::Name), names);
        std::vector<QStringList> schools = SchoolRowsOf(*m_db, rows);
        return Assembled(std::move(rows), std::move(schools));
    });
    TW_SpellCollection found;
    for (const QString& name : names) {
        const auto at = std::lower_bound(
            all.begin(), all.end(), name, [](const TW_SpellRef& spell, const QString& wanted) {
                return CaseBlindCollation::Compare(spell->Fetch_Spell_Name(), wanted) < 0;
            });
        if (at != all.end() && CaseBlindCollation::Compare((*at)->Fetch_Spell_Name(), name) == 0) {
            found.push_back(*at);
        } else {
            missing.append(name);
        }
    }
    return found;
}

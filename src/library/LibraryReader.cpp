// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/LibraryReader.h"

#include "library/engine/CaseBlindCollation.h"
#include "library/engine/DbConnection.h"
#include "library/engine/DbError.h"
#include "library/engine/DbStatement.h"
#include "library/engine/LibraryEngine.h"
#include "model/FailureDescription.h"
#include "model/TW_Error.h"

#include <algorithm>

namespace {

// Both sides of each pair are sorted by the library's comparison, so a spell
// meets its school rows (and a spellbook its list) in one merging walk. Not
// every engine knows that comparison: rows come in the order they were stored
// and are sorted here, equal names keeping that order.
const QString Sql_Spells = QStringLiteral(
    "Select \"Name\", \"Lvl\", \"Frequency\", \"Book\", \"Page\", \"Components\", \"Range\","
    " \"Duration\", \"Area of Effect\", \"Casting Time Type\", \"Casting Time\","
    " \"Saving Throw\", \"Description\", \"Author\" from \"Spells\" Order by rowid");
const QString Sql_Schools =
    QStringLiteral("Select \"Name\", \"Sphere\" from \"SpellandSphere\" Order by rowid");
const QString Sql_Spellbooks = QStringLiteral(
    "Select \"Spellbook\", \"Lvl\", \"Race\", \"Class\", \"First\", \"Second\", \"Third\","
    " \"Fourth\", \"Fifth\", \"Sixth\", \"Seventh\", \"Eighth\", \"Ninth\" from"
    " \"SpellCasters\" Order by rowid");
const QString Sql_Lists =
    QStringLiteral("Select \"Caster\", \"SpellName\" from \"Spellbook\" Order by rowid");

// The columns of Sql_Spells, in the record's storage order.
constexpr int SpellColumns = 14;
static_assert(SpellColumns == TW_Spell::FieldCount);

template <class Read>
auto EngineFailuresAsErrors(Read&& read) {
    try {
        return read();
    } catch (const DbError& e) {
        throw TW_Error(e.Code(), QStringLiteral("TW_Library"), FailureDescription(e));
    }
}

// One state of the library for the reads in a scope: the spells and their
// schools, or the spellbooks and their lists, come from the same moment.
class ReadTransaction {
public:
    explicit ReadTransaction(DbConnection& db) : m_db(db) { m_db.BeginRead(); }
    ~ReadTransaction() {
        try {
            m_db.Rollback();  // nothing was written
        } catch (const DbError&) {
        }
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    DbConnection& m_db;
};

struct KeyedText {
    QString key;
    QString text;
};

// A statement's rows, each its columns' texts, sorted by the first column.
std::vector<QStringList> SortedRows(DbConnection& db, const QString& sql) {
    const std::unique_ptr<DbStatement> statement = db.Prepare(sql);
    std::vector<QStringList> rows;
    std::vector<QString> keys;
    const int columns = statement->ColumnCount();
    while (statement->Step()) {
        QStringList row;
        row.reserve(columns);
        for (int column = 0; column < columns; ++column) row.append(statement->ColumnText(column));
        keys.push_back(row.first());
        rows.push_back(std::move(row));
    }
    std::vector<std::size_t> order;
    CaseBlindCollation::StableSort(keys, order);
    std::vector<QStringList> sorted;
    sorted.reserve(rows.size());
    for (const std::size_t i : order) sorted.push_back(std::move(rows[i]));
    return sorted;
}

std::vector<KeyedText> KeyedRows(DbConnection& db, const QString& sql) {
    std::vector<KeyedText> result;
    for (QStringList& row : SortedRows(db, sql)) result.push_back({row[0], row[1]});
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

void SetField(TW_Spell& spell, int column, const QString& value) {
    switch (column) {
        case TW_Spell::Name:
            spell.Set_Spell_Name(value);
            break;
        case TW_Spell::Level:
            spell.Set_Spell_Level(value);
            break;
        case TW_Spell::Frequency:
            spell.Set_Spell_Frequency(value);
            break;
        case TW_Spell::BookNumber:
            spell.Set_Spell_Book_Number(value);
            break;
        case TW_Spell::PageNumber:
            spell.Set_Spell_Page_Number(value);
            break;
        case TW_Spell::Components:
            spell.Set_Spell_Components(value);
            break;
        case TW_Spell::Range:
            spell.Set_Spell_Range(value);
            break;
        case TW_Spell::Duration:
            spell.Set_Spell_Duration(value);
            break;
        case TW_Spell::AreaOfEffect:
            spell.Set_Spell_Area_of_Effect(value);
            break;
        case TW_Spell::CastingTimeType:
            spell.Set_Spell_Casting_Time_Type(value);
            break;
        case TW_Spell::CastingTime:
            spell.Set_Spell_Casting_Time(value);
            break;
        case TW_Spell::SavingThrow:
            spell.Set_Spell_Saving_Throw(value);
            break;
        case TW_Spell::Description:
            spell.Set_Spell_Description(value);
            break;
        case TW_Spell::Author:
            spell.Set_Spell_Author(value);
            break;
        default:
            break;
    }
}

}  // namespace

bool SpellFilter::Matches(const TW_Spell& spell) const {
    if (level && spell.Fetch_Spell_Level() != *level) return false;
    if (!name.isEmpty() && !CaseBlindCollation::Contains(spell.Fetch_Spell_Name(), name))
        return false;
    if (!caster.isEmpty() && !CaseBlindCollation::Contains(spell.Fetch_Spell_Author(), caster))
        return false;
    if (schools.isEmpty()) return true;
    const TW_List held = spell.Fetch_Spell_Schools_Collection();
    if (!held) return false;
    for (const QString& school : *held) {
        for (const QString& wanted : schools) {
            if (CaseBlindCollation::Compare(school, wanted) == 0) return true;
        }
    }
    return false;
}

LibraryReader::LibraryReader(const LibrarySettings& settings)
    : m_db(LibraryEngine::Open(settings)) {}

LibraryReader::~LibraryReader() = default;

const TW_SpellCollection& LibraryReader::AllSpells() {
    if (m_all) return *m_all;
    m_all = EngineFailuresAsErrors([this] {
        // One read transaction, so spells and schools come from the same state.
        const ReadTransaction snapshot(*m_db);
        const std::vector<KeyedText> schools = KeyedRows(*m_db, Sql_Schools);
        TW_SpellCollection spells;
        std::size_t walk = 0;
        for (const QStringList& row : SortedRows(*m_db, Sql_Spells)) {
            auto spell = std::make_shared<TW_Spell>();
            for (int column = 0; column < SpellColumns; ++column)
                SetField(*spell, column, row[column]);
            spell->Set_Spell_Schools_Collection(
                std::make_shared<QStringList>(TakeGroup(schools, walk, spell->Fetch_Spell_Name())));
            spells.push_back(std::move(spell));
        }
        return spells;
    });
    return *m_all;
}

TW_SpellCollection LibraryReader::Spells(const SpellFilter& filter) {
    TW_SpellCollection matching;
    for (const TW_SpellRef& spell : AllSpells()) {
        if (filter.Matches(*spell)) matching.push_back(spell);
    }
    return matching;
}

std::vector<StoredSpellbook> LibraryReader::Spellbooks() {
    return EngineFailuresAsErrors([this] {
        const ReadTransaction snapshot(*m_db);
        const std::vector<KeyedText> lists = KeyedRows(*m_db, Sql_Lists);
        std::vector<StoredSpellbook> books;
        std::size_t walk = 0;
        for (QStringList& row : SortedRows(*m_db, Sql_Spellbooks)) {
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
        const std::unique_ptr<DbStatement> rows = m_db->Prepare(
            QStringLiteral("Select \"Sphere_Name\" from \"Sphere Names\" Order by rowid"));
        QStringList schools;
        while (rows->Step()) schools.append(rows->ColumnText(0));
        return schools;
    });
}

std::optional<StoredSpellbook> LibraryReader::Spellbook(const QString& name) {
    for (StoredSpellbook& book : Spellbooks()) {
        if (CaseBlindCollation::Compare(book.header.first(), name) == 0) return std::move(book);
    }
    return std::nullopt;
}

TW_SpellCollection LibraryReader::SpellsNamed(const QStringList& names, QStringList& missing) {
    const TW_SpellCollection& all = AllSpells();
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/library/LibrarySpellModel.h"

#include "exchange/SpellTexts.h"
#include "library/engine/CaseBlindCollation.h"
#include "model/SearchFold.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace {

// One header per column, indexed by column number; the array's size ties it to ColumnCount.
const char* const Headers[LibrarySpellModel::ColumnCount] = {"Name",   "Level", "Schools",
                                                             "Caster", "Book",  "Page"};

// These columns sort by numeric value in Order; the other columns sort by collation.
bool IsNumberColumn(int column) {
    return column == LibrarySpellModel::LevelColumn || column == LibrarySpellModel::BookColumn ||
           column == LibrarySpellModel::PageColumn;
}

// The user's language's order of texts, letter case a last resort. A locale
// of no language ("C", "POSIX") has no order of letters to offer, so the
// order common to the languages is taken instead of the characters' numbers.
QCollator SortingCollator() {
    QLocale locale;
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::English);
    QCollator collator(locale);
    // Numeric mode compares runs of digits by value, so "Spell 2" sorts before "Spell 10".
    collator.setNumericMode(true);
    return collator;
}

}  // namespace

LibrarySpellModel::LibrarySpellModel(QObject* parent) : QAbstractTableModel(parent) {}

// The one source of cell text, used both for display and as the sort keys in Order, so what is
// shown and how it sorts agree.
QString LibrarySpellModel::Text(const TW_Spell& spell, int column) {
    switch (column) {
        case NameColumn:
            return spell.Fetch_Spell_Name();
        case LevelColumn:
            return spell.Fetch_Spell_Level();
        case SchoolsColumn:
            return SpellTexts::Schools(spell);
        case CasterColumn:
            return spell.Fetch_Spell_Author();
        case BookColumn:
            return spell.Fetch_Spell_Book_Number();
        case PageColumn:
            return spell.Fetch_Spell_Page_Number();
        default:
            return {};
    }
}

// Keeps m_names parallel to m_spells, one folded name per spell index. Clearing m_rowsWhole makes
// the next Filter walk every spell instead of narrowing the old rows, whose indexes belong to the
// old spells.
void LibrarySpellModel::TakeSpells(TW_SpellCollection spells) {
    m_spells = std::move(spells);
    m_names.clear();
    m_names.reserve(m_spells.size());
    for (const TW_SpellRef& spell : m_spells)
        m_names.push_back(SearchFold::Folded(spell->Fetch_Spell_Name()));
    m_rowsWhole = false;
}

// A plain list has no search result, so the text is matched spell by spell; the rows are ordered
// first, then filtered.
void LibrarySpellModel::SetSpells(TW_SpellCollection spells) {
    beginResetModel();
    TakeSpells(std::move(spells));
    m_searched = false;
    Order();
    Filter();
    endResetModel();
}

// found holds spell indexes in rank order, and each must be below the new spells' count. m_isFound
// marks them by index for Takes. An empty search text leaves m_searched false.
void LibrarySpellModel::SetFound(TW_SpellCollection spells, const SpellFilter& filter,
                                 std::vector<int> found) {
    beginResetModel();
    TakeSpells(std::move(spells));
    m_filter = filter;
    m_foldedName = SearchFold::Folded(filter.name);
    m_found = std::move(found);
    m_isFound.assign(m_spells.size(), false);
    for (const int i : m_found) m_isFound[static_cast<std::size_t>(i)] = true;
    m_searched = !filter.text.IsEmpty();
    Order();
    Filter();
    endResetModel();
}

// Returns spell indexes, highest score first. It gives up with an empty result as soon as newest
// differs from asked, checked at indexes 0, 256, 512 and so on, so a superseded search stops
// within 256 spells.
std::vector<int> LibrarySpellModel::Search(const TW_SpellCollection& spells, const TextQuery& query,
                                           const std::atomic<quint64>& newest, quint64 asked) {
    // How many spells are looked at between two looks for a newer question.
    constexpr std::size_t Stride = 256;
    std::vector<std::pair<double, int>> scored;
    for (std::size_t i = 0; i < spells.size(); ++i) {
        if (i % Stride == 0 && newest.load(std::memory_order_relaxed) != asked) return {};
        const TW_Spell& spell = *spells[i];
        if (query.Matches(spell)) scored.emplace_back(query.Score(spell), static_cast<int>(i));
    }
    // Equal scores keep the spells' own order, as TextQuery::Rank does.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<int> found;
    found.reserve(scored.size());
    for (const auto& [score, spell] : scored) found.push_back(spell);
    return found;
}

void LibrarySpellModel::AppendSpells(const TW_SpellCollection& more) {
    if (more.empty()) return;
    // What was searched holds none of the new spells: the text is matched
    // here from now on, a part at a time, until it is searched again.
    m_searched = false;
    // Taken after m_searched is cleared, so rest keeps the text part, and Takes matches the text
    // spell by spell.
    const SpellFilter rest = Rest();
    std::vector<int> taken;
    for (const TW_SpellRef& spell : more) {
        const std::size_t at = m_spells.size();
        m_spells.push_back(spell);
        m_names.push_back(SearchFold::Folded(spell->Fetch_Spell_Name()));
        // New spells go to the end of m_order and their rows to the end of the view, whatever the
        // sort column; Resort puts them in place.
        m_order.push_back(static_cast<int>(at));
        if (Takes(at, rest)) taken.push_back(static_cast<int>(at));
    }
    if (taken.empty()) return;
    // Rows are inserted as one block after the last shown row: with 10 rows and 3 taken, rows 10
    // to 12.
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(taken.size()) - 1);
    m_rows.insert(m_rows.end(), taken.begin(), taken.end());
    endInsertRows();
}

void LibrarySpellModel::Resort() {
    // An unsorted model (m_sortColumn below 0) keeps its order as it is.
    if (m_sortColumn >= 0) sort(m_sortColumn, m_sortOrder);
}

void LibrarySpellModel::SetFilter(const SpellFilter& filter) {
    beginResetModel();
    // Only a changed search text drops the search result; changes to other parts keep m_found in
    // use.
    if (filter.text.Text() != m_filter.text.Text()) m_searched = false;
    m_filter = filter;
    m_foldedName = SearchFold::Folded(filter.name);
    Filter();
    endResetModel();
}

void LibrarySpellModel::sort(int column, Qt::SortOrder order) {
    // A negative column is accepted, and Order then keeps the library's order; only columns past
    // the end are ignored.
    if (column >= ColumnCount) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The selection and the current row follow their spells to their new rows.
    const QModelIndexList persistent = persistentIndexList();
    std::vector<int> spellOf;
    spellOf.reserve(static_cast<std::size_t>(persistent.size()));
    // Each persistent index's spell is remembered rather than its row, because the rows are
    // renumbered below.
    for (const QModelIndex& index : persistent)
        spellOf.push_back(m_rows.at(static_cast<std::size_t>(index.row())));
    m_sortColumn = column;
    m_sortOrder = order;
    Order();
    // The same spells are shown, in the new order: none is filtered again.
    std::vector<bool> shown(m_spells.size(), false);
    for (const int i : m_rows) shown[static_cast<std::size_t>(i)] = true;
    std::vector<int> rows;
    rows.reserve(m_rows.size());
    // Walk gives every spell in the new order, and keeping only those marked shown reorders the
    // current rows without running the filter again.
    for (const int i : Walk()) {
        if (shown[static_cast<std::size_t>(i)]) rows.push_back(i);
    }
    m_rows = std::move(rows);
    // Maps each spell index to its new row, or -1 for spells not shown; the persistent indexes
    // came from shown rows.
    std::vector<int> rowOf(m_spells.size(), -1);
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        rowOf[static_cast<std::size_t>(m_rows[row])] = static_cast<int>(row);
    QModelIndexList moved;
    moved.reserve(persistent.size());
    // A selected spell 7 on row 0 that now sorts to row 4 moves to index(4, same column).
    for (qsizetype i = 0; i < persistent.size(); ++i) {
        moved.append(index(rowOf[static_cast<std::size_t>(spellOf[static_cast<std::size_t>(i)])],
                           persistent[i].column()));
    }
    changePersistentIndexList(persistent, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Rebuilds m_order from scratch as 0 to n-1 and, when there is a sort column, sorts those indexes
// by that column's Text; the stable sorts keep the library's order among equal keys.
void LibrarySpellModel::Order() {
    m_order.resize(m_spells.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    if (m_sortColumn < 0) return;
    std::vector<QString> keys;
    keys.reserve(m_spells.size());
    for (const TW_SpellRef& spell : m_spells) keys.push_back(Text(*spell, m_sortColumn));
    // Keys that parse as integers after trimming come first, in numeric order, and the others
    // follow, compared without regard to case: "10", "2", "Varies" sort as 2, 10, Varies.
    if (IsNumberColumn(m_sortColumn)) {
        // Numbers before other texts, which keep the library's order among themselves.
        std::vector<std::pair<bool, long long>> numbers(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            bool ok = false;
            const long long value = keys[i].trimmed().toLongLong(&ok);
            numbers[i] = {ok, value};
        }
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            const auto& x = numbers[static_cast<std::size_t>(a)];
            const auto& y = numbers[static_cast<std::size_t>(b)];
            // When only one of the two keys parses, the parsed one sorts first.
            if (x.first != y.first) return x.first;
            if (x.first) return x.second < y.second;
            return CaseBlindCollation::Compare(keys[static_cast<std::size_t>(a)],
                                               keys[static_cast<std::size_t>(b)]) < 0;
        });
    } else {
        // Texts in the order of the user's language ("Éclair" beside "Eclipse",
        // not after "Zone"); texts it finds equal keep the library's order.
        const QCollator collator = SortingCollator();
        std::vector<QCollatorSortKey> sortKeys;
        sortKeys.reserve(keys.size());
        // Each key is collated once, so the sort compares ready-made keys instead of collating two
        // strings at every comparison.
        for (const QString& key : keys) sortKeys.push_back(collator.sortKey(key));
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            return sortKeys[static_cast<std::size_t>(a)].compare(
                       sortKeys[static_cast<std::size_t>(b)]) < 0;
        });
    }
    // Descending is the ascending order reversed, so spells with equal keys also appear in reverse
    // library order.
    if (m_sortOrder == Qt::DescendingOrder) std::reverse(m_order.begin(), m_order.end());
}

bool LibrarySpellModel::Takes(std::size_t spell, const SpellFilter& rest) const {
    // The name filter is matched on folded names on both sides, so the match ignores what
    // SearchFold folds away.
    if (!m_filter.name.isEmpty() && !m_names[spell].contains(m_foldedName)) return false;
    // While a search result stands, only the spells it found pass, in place of matching the text.
    if (m_searched && !m_isFound[spell]) return false;
    return rest.IsEmpty() || rest.Matches(*m_spells[spell]);
}

// The filter without the parts that Takes checks itself: always the name, and also the text while
// the search result stands in for it.
SpellFilter LibrarySpellModel::Rest() const {
    SpellFilter rest = m_filter;
    rest.name.clear();
    if (m_searched) rest.text = {};
    return rest;
}

const std::vector<int>& LibrarySpellModel::Walk() const {
    // With a search and no sort column, rows follow the rank order of m_found, which holds only
    // the matches; otherwise rows follow m_order, which holds every spell.
    return m_searched && m_sortColumn < 0 ? m_found : m_order;
}

void LibrarySpellModel::Filter() {
    // A filter that takes no more than the last one (the same level and
    // schools, parts that hold the last parts) looks only at the rows shown.
    const SpellFilter& last = m_rowsFilter;
    // With name "fi" followed by "fir", every spell containing "fir" already contained "fi", so
    // only the current rows are checked. A cleared m_rowsWhole forces a walk of every spell.
    const bool narrower = m_rowsWhole && m_filter.level == last.level &&
                          m_filter.schools == last.schools &&
                          m_filter.text.Text() == last.text.Text() &&
                          SearchFold::Contains(m_filter.name, last.name) &&
                          SearchFold::Contains(m_filter.caster, last.caster);
    m_rowsFilter = m_filter;
    m_rowsWhole = true;
    // An empty filter shows every spell in the current sort order.
    if (m_filter.IsEmpty()) {
        m_rows = m_order;
        return;
    }
    const SpellFilter rest = Rest();
    std::vector<int> rows;
    for (const int i : narrower ? m_rows : Walk()) {
        if (Takes(static_cast<std::size_t>(i), rest)) rows.push_back(i);
    }
    m_rows = std::move(rows);
}

const TW_SpellRef& LibrarySpellModel::SpellAt(int row) const {
    // at throws std::out_of_range for a row or an index outside the lists instead of reading past
    // them.
    return m_spells.at(static_cast<std::size_t>(m_rows.at(static_cast<std::size_t>(row))));
}

TW_SpellCollection LibrarySpellModel::ShownSpells() const {
    TW_SpellCollection shown;
    shown.reserve(m_rows.size());
    // The references are copied in row order, so the result follows the view's sort and filter.
    for (const int i : m_rows) shown.push_back(m_spells[static_cast<std::size_t>(i)]);
    return shown;
}

int LibrarySpellModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int LibrarySpellModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LibrarySpellModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    // The tooltip gets the same text as the cell, including the cut at 200 characters.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    QString text = Text(*SpellAt(index.row()), index.column());
    // A cell is one line; a name of megabytes is not laid out whole.
    if (text.size() > 200) text = text.left(200) + QStringLiteral("…");
    return text;
}

QVariant LibrarySpellModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal display headers are given; row headers and other roles get an empty variant.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return {};
    return QString::fromLatin1(Headers[section]);
}

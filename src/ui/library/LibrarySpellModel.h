// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/SpellFilter.h"
#include "model/SpellCollection.h"

#include <QAbstractTableModel>

#include <atomic>
#include <vector>

// The library window's table: a flat view over a collection of stored spells
// (shared, never copied), filtered and sorted in place. A row is an index into
// the collection, so a library of a hundred thousand spells costs a few bytes
// a row beyond the spells themselves, and a filter walks the collection once.
class LibrarySpellModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, LevelColumn, SchoolsColumn, CasterColumn, BookColumn, PageColumn };
    static constexpr int ColumnCount = 6;

    explicit LibrarySpellModel(QObject* parent = nullptr);

    // The spells in their given order (the library's name order, or a
    // spellbook's list order), which a sort by no column keeps.
    void SetSpells(TW_SpellCollection spells);
    // More spells after those held, as a read hands them over: rows the filter
    // takes are added below, in the given order; a sort waits for Resort.
    void AppendSpells(const TW_SpellCollection& more);
    // Sorts again by the current column, if any, as after the last of AppendSpells.
    void Resort();
    // Shows the spells the filter takes, in the order of the current sort.
    void SetFilter(const SpellFilter& filter);
    // The spells that match a text query, best first, as indices into spells:
    // the slow part of a text filter, for a thread other than the window's.
    // Gives up, handing back nothing, once newest no longer equals asked.
    static std::vector<int> Search(const TW_SpellCollection& spells, const TextQuery& query,
                                   const std::atomic<quint64>& newest, quint64 asked);
    // SetSpells and SetFilter at once, the filter's text searched already:
    // found is what Search gave for these spells and that text. Sorted by no
    // column, the rows come in its order.
    void SetFound(TW_SpellCollection spells, const SpellFilter& filter, std::vector<int> found);
    const TW_SpellCollection& Spells() const { return m_spells; }

    // The spell of a shown row; the shown spells in row order.
    const TW_SpellRef& SpellAt(int row) const;
    TW_SpellCollection ShownSpells() const;
    int Total() const { return static_cast<int>(m_spells.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // A column below 0 is the given order. Names, schools and casters sort in
    // the order of the user's language; levels, books and pages as numbers
    // where they are.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    static QString Text(const TW_Spell& spell, int column);
    void TakeSpells(TW_SpellCollection spells);
    void Order();
    void Filter();
    // The order rows are taken in: the text's best first when there is no
    // column to sort by and the text was searched, else the sort's.
    const std::vector<int>& Walk() const;
    // Whether the filter takes the spell; names are compared from m_names,
    // and the text from m_isFound once it was searched.
    bool Takes(std::size_t spell, const SpellFilter& rest) const;
    // The filter less what Takes compares itself.
    SpellFilter Rest() const;

    TW_SpellCollection m_spells;
    SpellFilter m_filter;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::vector<int> m_order;  // every spell, in the sort's order
    std::vector<int> m_rows;   // the spells the filter takes, in that order
    // The names folded for finding, made once: a keystroke compares a hundred
    // thousand of them.
    std::vector<QString> m_names;
    // The filter's name part, folded as the names are.
    QString m_foldedName;
    // The filter m_rows were made with, and whether they hold every spell it
    // takes: a narrower filter then looks only at them.
    SpellFilter m_rowsFilter;
    bool m_rowsWhole = false;
    // The spells the filter's text matches, best first, and the same as
    // flags by spell: valid while m_searched, which a new spell ends.
    std::vector<int> m_found;
    std::vector<bool> m_isFound;
    bool m_searched = false;
};

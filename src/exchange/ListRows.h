// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/RowTextPool.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <vector>

// The rows of a checked list with three text columns: a few numbers a row and
// its characters in one shared pool. A reader fills a set of its own and hands
// it to a list whole, so a file's rows are never held twice. Positions count
// from 0.
class ListRows {
public:
    static constexpr int Columns = RowTextPool::Columns;

    ListRows() = default;
    // A moved-from set is empty and can be filled again.
    ListRows(ListRows&& other) noexcept;
    ListRows& operator=(ListRows&& other) noexcept;
    ListRows(const ListRows&) = delete;
    ListRows& operator=(const ListRows&) = delete;

    int Size() const { return static_cast<int>(m_rows.size()); }
    // Drops every row and gives their memory back.
    void Clear();
    void Reserve(std::size_t rows) { m_rows.reserve(rows); }
    // Appends an empty, unchecked row; returns its position.
    int Append();

    bool Checked(int row) const { return m_rows[static_cast<std::size_t>(row)].checked; }
    void SetChecked(int row, bool checked) {
        m_rows[static_cast<std::size_t>(row)].checked = checked;
    }
    QString Text(int row, int column) const {
        return m_texts.Text(m_rows[static_cast<std::size_t>(row)].texts, column);
    }
    void SetText(int row, int column, QStringView text) {
        m_texts.Set(m_rows[static_cast<std::size_t>(row)].texts, column, text);
    }

    // Puts the rows in a new order: byPosition[to] is the old position of the
    // row that goes to position to; it names every row once.
    void Reorder(const std::vector<int>& byPosition);

private:
    struct Row {
        RowTextPool::Texts texts;
        bool checked = false;
    };

    std::vector<Row> m_rows;
    RowTextPool m_texts;
};

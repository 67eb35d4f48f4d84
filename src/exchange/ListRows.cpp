// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ListRows.h"

#include <utility>

// std::exchange leaves the source with no rows and an empty pool, so it can be filled again.
ListRows::ListRows(ListRows&& other) noexcept
    : m_rows(std::exchange(other.m_rows, {})), m_texts(std::exchange(other.m_texts, {})) {}

ListRows& ListRows::operator=(ListRows&& other) noexcept {
    if (this != &other) {
        m_rows = std::exchange(other.m_rows, {});
        m_texts = std::exchange(other.m_texts, {});
    }
    return *this;
}

void ListRows::Clear() {
    // Swapping with an empty vector frees its capacity, which clear() alone would keep.
    std::vector<Row>().swap(m_rows);
    m_texts.Clear();
}

int ListRows::Append() {
    m_rows.emplace_back();
    return Size() - 1;
}

void ListRows::Reorder(const std::vector<int>& byPosition) {
    std::vector<Row> ordered;
    ordered.reserve(m_rows.size());
    // Rows are copied by position only, so each row's texts stay where they are in the pool. A
    // position in byPosition outside the rows is not checked.
    for (const int from : byPosition) ordered.push_back(m_rows[static_cast<std::size_t>(from)]);
    m_rows = std::move(ordered);
}

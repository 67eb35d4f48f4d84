// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ListRowIndex.h"

#include "exchange/ListView.h"

ListRowIndex::ListRowIndex(const ListView& list, int count) {
    m_first.reserve(count);
    // From the last row up, so that the first row of a text is the one kept.
    for (int row = count; row >= 1; --row) m_first.insert(list.Text(row), row);
}

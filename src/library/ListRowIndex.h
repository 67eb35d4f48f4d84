// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>

class ListView;

// The first row of a list view with a given text, exactly (letter case
// included). The texts are read once, so matching every loaded spell against
// a long list does not read the whole list per spell.
class ListRowIndex {
public:
    // Reads rows 1 to count.
    ListRowIndex(const ListView& list, int count);

    // The row's position, or 0 when no row has that text.
    int First(const QString& text) const { return m_first.value(text, 0); }

private:
    QHash<QString, int> m_first;
};

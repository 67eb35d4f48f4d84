// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QRect>
#include <QSize>

class QWidget;

// Where the window's controls stand when its client area is larger than the
// stored layout. At the stored size every control keeps its stored place; the
// room beyond it goes to the spell list and the description: the list takes
// half the extra height, the description (and the schools beside it) the
// rest, both take the extra width, and what lies below or beside them moves
// along. The client area never gets smaller than the stored size: a smaller
// window scrolls it.
class ClientStretch {
public:
    // How a control takes extra width.
    enum class Across {
        Stays,   // keeps its place and width
        Widens,  // keeps its place and takes the extra width
        Moves,   // moves right by the extra width
    };
    // How a control takes extra height.
    enum class Down {
        Stays,        // above the list, or the list's own top
        List,         // the list: takes its share
        Details,      // between the list and the description: moves by the list's share
        Description,  // moves by the list's share and takes the description's
        Below,        // below the description: moves by the whole extra height
    };

    // top: how far the stored places lie below the client area's top, in
    // pixels (the strip the toolbar holds outside it).
    explicit ClientStretch(int top) : m_top(top) {}

    // Takes the control's present geometry, less top, as its stored place.
    void Add(QWidget& control, Across across, Down down);
    // The stored height of a control already added, in pixels.
    void SetStoredHeight(QWidget& control, int height);
    // The client area's stored size, in pixels.
    void SetStoredSize(const QSize& size) { m_stored = size; }
    QSize StoredSize() const { return m_stored; }
    // The room beyond the stored size that a client area of this size has.
    QSize Extra(const QSize& client) const;
    // Places every control for a client area of this size.
    void Apply(const QSize& client);

private:
    struct Place {
        QRect stored;
        Across across;
        Down down;
    };

    int m_top;
    QSize m_stored;
    QHash<QWidget*, Place> m_places;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/ClientStretch.h"

#include <QWidget>

#include <algorithm>

void ClientStretch::Add(QWidget& control, Across across, Down down) {
    // Stored places are measured from the client area's top. A control at y=400 with m_top 24 is
    // stored and placed at y=376, so Add expects each control to still sit where the toolbar strip
    // is included.
    const QRect stored = control.geometry().translated(0, -m_top);
    m_places.insert(&control, Place{stored, across, down});
    control.setGeometry(stored);
}

void ClientStretch::SetStoredHeight(QWidget& control, int height) {
    const auto place = m_places.find(&control);
    // A control that was never added is ignored, not inserted.
    if (place == m_places.end()) return;
    place->stored.setHeight(height);
}

QSize ClientStretch::Extra(const QSize& client) const {
    // Each axis is clamped at zero, so a client smaller than the stored size leaves every control
    // at its stored place.
    return {std::max(0, client.width() - m_stored.width()),
            std::max(0, client.height() - m_stored.height())};
}

void ClientStretch::Apply(const QSize& client) {
    const QSize extra = Extra(client);
    // The list gets the rounded-down half. An extra height of 7 gives the list 3 and the
    // description 4, so Below controls move by exactly their sum.
    const int list = extra.height() / 2;
    const int description = extra.height() - list;
    for (auto place = m_places.cbegin(); place != m_places.cend(); ++place) {
        QRect at = place->stored;
        switch (place->across) {
            case Across::Stays:
                break;
            case Across::Widens:
                at.setWidth(at.width() + extra.width());
                break;
            case Across::Moves:
                at.translate(extra.width(), 0);
                break;
        }
        switch (place->down) {
            case Down::Stays:
                break;
            case Down::List:
                at.setHeight(at.height() + list);
                break;
            case Down::Details:
                at.translate(0, list);
                break;
            case Down::Description:
                at.translate(0, list);
                at.setHeight(at.height() + description);
                break;
            case Down::Below:
                at.translate(0, extra.height());
                break;
        }
        // Controls already in place are left untouched.
        if (place.key()->geometry() != at) place.key()->setGeometry(at);
    }
}

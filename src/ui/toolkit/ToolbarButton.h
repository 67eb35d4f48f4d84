// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What a toolbar button carries besides its image: a key, a tag the click
// handler tells it apart by, and its tool tip.
struct ToolbarButton {
    QString Key;
    QString Tag;
    QString ToolTipText;
};

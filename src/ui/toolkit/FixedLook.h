// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPalette>

class QWidget;

// The light look of a window drawn for fixed colours: black text on light grey
// and on white boxes, whatever palette the desktop sets. Every role is set, so
// a dark desktop palette, then or later, leaves nothing of its own behind.
class FixedLook {
public:
    static QPalette Palette();
    // Gives window and its menus the palette. A menu is a window of its own and
    // takes nothing from the widget that owns it.
    static void Apply(QWidget& window);
    // A dialog looks like the window it speaks for: the fixed look over a
    // window that has it, the desktop's over one that follows the desktop.
    static void Follow(QWidget& dialog, const QWidget* owner);
};

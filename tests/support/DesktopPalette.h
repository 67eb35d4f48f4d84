// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPalette>

// Palettes a desktop hands the program: Fusion's own light one, and Breeze
// Dark's colours as KDE passes them to Qt through kdeglobals.
class DesktopPalette {
public:
    static QPalette Light();
    static QPalette Dark();
};

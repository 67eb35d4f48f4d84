// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the program says of itself: its title for captions and message boxes,
// its version and its folder.
class ApplicationInfo {
public:
    static QString Title();  // "TW Viewer"
    static int Major();
    static int Minor();
    // The folder of the running program.
    static QString Path();
};

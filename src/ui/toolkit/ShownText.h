// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// How much of a text the window lays out. A field may hold megabytes (a
// description without a blank, a name); laying out all of it would hold the
// one thread for minutes, so the controls show its start and say how much more
// there is. The value itself is never cut: boxes hand back what was set.
class ShownText {
public:
    static constexpr qsizetype Limit = 65536;

    static bool IsShortened(const QString& text) { return text.size() > Limit; }
    // The text itself when it is not longer than Limit; else its start and a
    // note of the characters left out.
    static QString Shortened(const QString& text);
};

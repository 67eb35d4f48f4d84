// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <climits>
#include <limits>
#include <vector>

class QPaintDevice;
class QTextLayout;

// Lays text out as a card sets it: lines of one width, one under the other
// from the top, broken at word boundaries and, in a word too wide for a line,
// anywhere. Qt looks for the end of the word a line ends in before it breaks
// inside it, so a word of n characters would cost n for each of its lines;
// a line that opens on a word far wider than itself is broken anywhere at
// once, where Qt would break it too, which keeps the work linear in the text.
class CardLines {
public:
    struct Limits {
        // No line starts after one that ends below maxHeight or after the
        // maxLines'th: lines past them are never drawn.
        double maxHeight = std::numeric_limits<double>::infinity();
        int maxLines = INT_MAX;
        // The share of a line's height an empty line takes: a paragraph
        // break needs a gap, not a whole line.
        double emptyLine = 1.0;
    };

    // Lays out the layout's text on the paint device it measures for, keeping
    // the layout's text option (alignment, direction) but its wrap mode.
    static void LayOut(QTextLayout& layout, QPaintDevice* device, double width, Limits limits);
    static void LayOut(QTextLayout& layout, QPaintDevice* device, double width) {
        LayOut(layout, device, width, Limits{});
    }

private:
    // Where a line may end within text, from 1 to its length: before a blank
    // and wherever the line-breaking rules allow. Nothing in between breaks.
    static std::vector<qsizetype> WordEnds(const QString& text);
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/CardLines.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>

namespace {

// A word is broken anywhere at once only when it is clearly wider than the
// line: near the line's width the measure of the word alone and Qt's measure
// in the line may differ, and Qt decides.
constexpr double FarWider = 1.5;
// Characters measured at first; the measure doubles up to MostMeasured, and
// a longer word still not far wider than a line (marks of no width) is
// broken anywhere too.
constexpr qsizetype FirstMeasured = 64;
constexpr qsizetype MostMeasured = 8192;

}  // namespace

std::vector<qsizetype> CardLines::WordEnds(const QString& text) {
    std::vector<bool> end(std::size_t(text.size()) + 1, false);
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    for (qsizetype at = lines.toNextBoundary(); at >= 0; at = lines.toNextBoundary())
        end[std::size_t(at)] = true;
    // Qt's layout breaks before any blank, even where the rules would not.
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at].isSpace()) end[std::size_t(at)] = true;
    }
    std::vector<qsizetype> ends;
    for (qsizetype at = 1; at <= text.size(); ++at) {
        if (end[std::size_t(at)]) ends.push_back(at);
    }
    return ends;
}

void CardLines::LayOut(QTextLayout& layout, QPaintDevice* device, double width, Limits limits) {
    const QString& text = layout.text();
    const std::vector<qsizetype> ends = WordEnds(text);
    const QFontMetricsF metrics(layout.font(), device);
    QTextOption byWord = layout.textOption();
    byWord.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextOption anywhere = layout.textOption();
    anywhere.setWrapMode(QTextOption::WrapAnywhere);

    // Whether the word the line opens on is far wider than the line.
    auto nextEnd = ends.begin();
    const auto farWider = [&](qsizetype start) {
        nextEnd = std::upper_bound(nextEnd, ends.end(), start);
        const qsizetype length = (nextEnd == ends.end() ? text.size() : *nextEnd) - start;
        // Most words are known short without shaping them; a wider letter of
        // another font only sends a word the slower way.
        if (double(length) * metrics.maxWidth() <= FarWider * width) return false;
        for (qsizetype measured = FirstMeasured; measured <= MostMeasured; measured *= 2) {
            const qsizetype part = std::min(measured, length);
            if (metrics.horizontalAdvance(text.mid(start, part)) > FarWider * width) return true;
            if (part == length) return false;
        }
        return true;
    };

    layout.setTextOption(byWord);
    layout.beginLayout();
    double y = 0;
    qsizetype start = 0;
    while (layout.lineCount() < limits.maxLines && y <= limits.maxHeight) {
        layout.setTextOption(start < text.size() && farWider(start) ? anywhere : byWord);
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.textLength() == 0 ||
                     (line.textLength() == 1 && text[line.textStart()] == QChar::LineSeparator)
                 ? line.height() * limits.emptyLine
                 : line.height();
        start = line.textStart() + line.textLength();
    }
    layout.endLayout();
    layout.setTextOption(byWord);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/CardSheet.h"

#include <QPainter>

#include <algorithm>

namespace {
// The cut marks' sizes in millimetres, turned into dots through Mm when drawn: each mark is
// CutMarkMm long and starts CutMarkGapMm beyond a card's edge. It is drawn with a pen CutMarkPenMm
// wide.
constexpr double CutMarkMm = 4.0;
constexpr double CutMarkGapMm = 1.0;
constexpr double CutMarkPenMm = 0.15;
}  // namespace

// Columns and rows count the whole cards that fit, at least one each. The leftover space is split
// evenly on both sides to centre the grid. On A4 (210 x 297) with 63 x 88 cards: 3 columns and 3
// rows, with margins of 10.5 and 16.5 mm. The initializers read m_card, m_dotsPerInch and
// m_columns, so they rely on those members being declared first. A square sheet counts as
// portrait.
CardSheet::CardSheet(const QRectF& sheetMm, double dotsPerInch, CardSize::Measures card)
    : m_card(card),
      m_portrait(sheetMm.width() <= sheetMm.height()),
      m_dotsPerInch(dotsPerInch),
      m_columns(std::max(1, int(sheetMm.width() / m_card.widthMm))),
      m_rows(std::max(1, int(sheetMm.height() / m_card.heightMm))),
      m_grid(Mm((sheetMm.width() - m_columns * m_card.widthMm) / 2),
             Mm((sheetMm.height() - m_rows * m_card.heightMm) / 2)) {}

// The column is slot % m_columns and the row is slot / m_columns. With 3 columns, slot 4 is row 1,
// column 1. No range check: a slot past Slots() lands below the grid.
QPointF CardSheet::SlotOrigin(int slot) const {
    return m_grid + QPointF(Mm((slot % m_columns) * m_card.widthMm),
                            Mm((slot / m_columns) * m_card.heightMm));
}

// On a portrait 3 x 3 sheet, slot 0 backs onto slot 2 for LongEdge (the columns mirror) and onto
// slot 6 for ShortEdge (the rows mirror). On a landscape sheet the two swap.
int CardSheet::BackSlot(int slot, CardOptions::Duplex duplex) const {
    int column = slot % m_columns;
    int row = slot / m_columns;
    // The long edges are the sides of a portrait sheet and the top and
    // bottom of a landscape one.
    const bool overASide = (duplex == CardOptions::Duplex::LongEdge) == m_portrait;
    if (overASide) {
        column = m_columns - 1 - column;
    } else {
        row = m_rows - 1 - row;
    }
    return row * m_columns + column;
}

// Every entry of filled must lie in 0..Slots()-1, because used is indexed unchecked. The at lambda
// is false outside the grid, so a line on the grid's edge weighs only the one slot inside it.
void CardSheet::DrawCutMarks(QPainter& painter, const std::vector<int>& filled) const {
    std::vector<bool> used(std::size_t(Slots()), false);
    for (const int slot : filled) used[std::size_t(slot)] = true;
    const auto at = [&](int row, int column) {
        return row >= 0 && row < m_rows && column >= 0 && column < m_columns &&
               used[std::size_t(row * m_columns + column)];
    };
    const auto x = [&](int column) { return m_grid.x() + Mm(column * m_card.widthMm); };
    const auto y = [&](int row) { return m_grid.y() + Mm(row * m_card.heightMm); };
    const double gap = Mm(CutMarkGapMm);
    const double reach = Mm(CutMarkGapMm + CutMarkMm);

    // The pen is saved and restored so that it does not carry over into the cards drawn next.
    painter.save();
    painter.setPen(QPen(Qt::black, Mm(CutMarkPenMm)));
    // Each cut line gets a mark beyond each end of the run of cards along it.
    for (int column = 0; column <= m_columns; ++column) {
        int first = m_rows;
        int last = -1;
        for (int row = 0; row < m_rows; ++row) {
            if (at(row, column - 1) || at(row, column)) {
                first = std::min(first, row);
                last = std::max(last, row);
            }
        }
        // No filled slot borders this line, so it gets no marks.
        if (last < 0) continue;
        painter.drawLine(QPointF(x(column), y(first) - gap), QPointF(x(column), y(first) - reach));
        painter.drawLine(QPointF(x(column), y(last + 1) + gap),
                         QPointF(x(column), y(last + 1) + reach));
    }
    // The same walk for horizontal lines, with rows and columns swapped.
    for (int row = 0; row <= m_rows; ++row) {
        int first = m_columns;
        int last = -1;
        for (int column = 0; column < m_columns; ++column) {
            if (at(row - 1, column) || at(row, column)) {
                first = std::min(first, column);
                last = std::max(last, column);
            }
        }
        if (last < 0) continue;
        painter.drawLine(QPointF(x(first) - gap, y(row)), QPointF(x(first) - reach, y(row)));
        painter.drawLine(QPointF(x(last + 1) + gap, y(row)), QPointF(x(last + 1) + reach, y(row)));
    }
    painter.restore();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/CardOptions.h"
#include "print/CardSize.h"

#include <QPointF>
#include <QRectF>

#include <vector>

class QPainter;

// The grid of card slots on one sheet, centred on it, as many cards across
// and down as fit. Lengths are in the device's dots, measured from the
// sheet's corner, not the printable area's. Slots count from 0, row by row.
class CardSheet {
public:
    CardSheet(const QRectF& sheetMm, double dotsPerInch, CardSize::Measures card);

    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    int Slots() const { return m_columns * m_rows; }
    // The top left corner of a slot's card.
    QPointF SlotOrigin(int slot) const;
    // The slot on the back of the sheet that lies behind a slot of its front,
    // once the sheet is turned over the edge the duplex names: left and right
    // swap when it turns over a side, top and bottom when over the top.
    int BackSlot(int slot, CardOptions::Duplex duplex) const;
    // Marks along the lines the cards are cut on, outside the cards in the
    // slots filled, so that a half-filled sheet has marks only where cards are.
    void DrawCutMarks(QPainter& painter, const std::vector<int>& filled) const;
    // Millimetres in the device's dots.
    double Mm(double millimetres) const { return millimetres / 25.4 * m_dotsPerInch; }

private:
    CardSize::Measures m_card;
    bool m_portrait;
    double m_dotsPerInch;
    int m_columns;
    int m_rows;
    QPointF m_grid;
};

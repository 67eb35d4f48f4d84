// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/CardFront.h"
#include "print/CardSize.h"

#include <QPointF>
#include <QRectF>

class QFont;
class QPainter;

// The back of a spell card: a light lattice in a frame around a plate with
// the spell's name, level and schools, and the card's number when the spell
// takes several, so a deck can be sorted face down.
class CardBack {
public:
    CardBack(QPainter& painter, CardSize::Measures card);

    // Draws the back with its top left corner at origin.
    void Draw(const CardPart& card, QPointF origin) const;

private:
    void Lattice(const QRectF& frame) const;
    double Mm(double millimetres) const;
    // The cards' font at a size scaled to the card.
    QFont Type(double points, bool bold = false, bool italic = false) const;

    QPainter& m_painter;
    CardSize::Measures m_card;
    double m_dotsPerInch;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/TW_Spell.h"
#include "print/CardSize.h"
#include "print/CardStyle.h"

#include <QPointF>
#include <QString>

#include <memory>
#include <vector>

class QFont;
class QPainter;
class QTextLayout;

// One card of a spell: which of the spell's cards it is, and the lines of the
// description it carries.
struct CardPart {
    const TW_Spell* spell = nullptr;
    int number = 0;  // from 0
    int count = 1;   // the spell's cards
    int firstLine = 0;
    int endLine = 0;
    // The size the spell's description is set at, on all of its cards.
    double descriptionPt = CardStyle::DescriptionPt;
};

// The face of a spell card: name, level and schools, the spell's figures
// that have a value, then its description. A description a few lines too long
// for its cards is set a little smaller to fit; a longer one carries on over
// further cards, each numbered of the spell's total, and the last of them is
// never left with a line or two. Lengths are in the painter's device's dots,
// so the text is laid out for the device that shows it.
class CardFront {
public:
    CardFront(QPainter& painter, CardSize::Measures card);
    ~CardFront();

    // The cards the spell takes, in order.
    std::vector<CardPart> Plan(const TW_Spell& spell) const;
    // Draws a card with its top left corner at origin.
    void Draw(const CardPart& card, QPointF origin) const;

    // The spell's description as it is laid out: its line breaks as line
    // separators, without the blank end that would only take room.
    static QString DescriptionText(const TW_Spell& spell);

private:
    // The cards the description takes at one size.
    std::vector<CardPart> PlanAt(const TW_Spell& spell, double points) const;
    // Lays out, and draws when draw is set, what stands above the
    // description; returns where the description starts.
    double Header(const CardPart& card, QPointF origin, bool draw) const;
    // The figures with a value, as many to a line as fit; returns the height
    // used.
    double Stats(const TW_Spell& spell, QPointF at, bool draw) const;
    // A figure's label and its value after it, wrapped in width.
    double Stat(const QString& label, const QString& value, QPointF at, double width,
                bool draw) const;
    // Wrapped text in width, clipped to maxHeight; returns the height used.
    double Block(const QString& text, const QFont& font, QPointF at, double width, double maxHeight,
                 bool draw) const;
    void Rule(double left, double y) const;
    double FooterHeight() const;
    void Footer(const CardPart& card, QPointF origin) const;
    // The room the description has on a card of the spell.
    double DescriptionRoom(const CardPart& card) const;
    double Mm(double millimetres) const;
    // The cards' font at a size scaled to the card.
    QFont Type(double points, bool bold = false, bool italic = false) const;
    // The width of the card's text.
    double TextWidth() const;
    // The spell's description laid out whole. A spell's cards are drawn one
    // after the other, so it is laid out once for all of them, not once a
    // card: a card shows a few of its lines.
    const QTextLayout& Description(const TW_Spell& spell, double points) const;

    QPainter& m_painter;
    CardSize::Measures m_card;
    double m_dotsPerInch;
    mutable const TW_Spell* m_described = nullptr;
    mutable double m_describedPt = 0;
    mutable std::unique_ptr<QTextLayout> m_description;
};

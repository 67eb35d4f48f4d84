// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/CardSize.h"

#include <QFont>
#include <QString>

// The card's size and type, shared by its front and its back. Every text on a
// card is at least SmallestPt, so a card stays readable at arm's length.
namespace CardStyle {

inline constexpr double PaddingMm = 3.0;
inline constexpr double CornerMm = 2.5;

inline constexpr double TitlePt = 10.5;
inline constexpr double SubtitlePt = 7.0;
// A description is set at DescriptionPt; one that would spill a few lines onto
// a card of their own is set a little smaller, never below SmallestPt, and
// a longer one carries on over further cards.
inline constexpr double DescriptionPt = 7.0;
inline constexpr double SmallestPt = 6.5;

// A font of the family the cards are set in.
inline QFont Font(double points, bool bold = false, bool italic = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    // Spacing other than none turns ligatures off, so "ff" stays two letters
    // for whoever searches or copies the text.
    font.setLetterSpacing(QFont::PercentageSpacing, 100.001);
    return font;
}

}  // namespace CardStyle

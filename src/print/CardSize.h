// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/PaperSizes.h"
#include "print/CardOptions.h"

#include <QString>

#include <cmath>
#include <optional>

// The sizes of a card, and whether a page holds one. Plain Qt Core, so
// tw-library refuses a page before it loads the cards module.
namespace CardSize {

struct Measures {
    double widthMm;
    double heightMm;
    // Every text's size in points is multiplied by this: the large card's
    // lines are long, and its text is read from further away.
    double typeScale;
};

inline constexpr Measures Standard{63.0, 88.0, 1.0};
inline constexpr Measures Large{105.0, 148.0, 8.0 / 7.0};

inline constexpr Measures Of(CardOptions::Size size) {
    return size == CardOptions::Size::Large ? Large : Standard;
}

// Why a page of that name and size cannot take the cards, upright as they
// are drawn; none when it holds at least one. A page any smaller would crop
// every card.
inline std::optional<QString> PageRefusal(const QString& page, double widthMm, double heightMm,
                                          Measures card = Standard) {
    // Sizes given in points come back a hair off their millimetres.
    constexpr double Slack = 0.05;
    if (widthMm + Slack >= card.widthMm && heightMm + Slack >= card.heightMm) return std::nullopt;
    constexpr double MmPerPoint = 25.4 / 72.0;
    const auto mm = [](double length) { return QString::number(std::round(length * 10) / 10); };
    QString refusal =
        QStringLiteral(
            "page size '%1' (%2 x %3 mm) is too small for a card of %4 x "
            "%5 mm")
            .arg(page, mm(widthMm), mm(heightMm), mm(card.widthMm), mm(card.heightMm));
    if (const auto smallest = PaperSizes::SmallestHolding((card.widthMm - Slack) / MmPerPoint,
                                                          (card.heightMm - Slack) / MmPerPoint)) {
        refusal += QStringLiteral("; %1 is the smallest paper that holds one").arg(smallest->name);
    }
    return refusal;
}

}  // namespace CardSize

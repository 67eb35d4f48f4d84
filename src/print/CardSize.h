// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/PaperSizes.h"

#include <QString>

#include <cmath>
#include <optional>

// The size of every card, and whether a page holds one. Plain Qt Core, so
// tw-library refuses a page before it loads the cards module.
namespace CardSize {

inline constexpr double WidthMm = 63.0;
inline constexpr double HeightMm = 88.0;

// Why a page of that name and size cannot take the cards, upright as they
// are drawn; none when it holds at least one. A page any smaller would crop
// every card.
inline std::optional<QString> PageRefusal(const QString& page, double widthMm, double heightMm) {
    // Sizes given in points come back a hair off their millimetres.
    constexpr double Slack = 0.05;
    if (widthMm + Slack >= WidthMm && heightMm + Slack >= HeightMm) return std::nullopt;
    constexpr double MmPerPoint = 25.4 / 72.0;
    const auto mm = [](double length) { return QString::number(std::round(length * 10) / 10); };
    QString refusal = QStringLiteral(
                          "page size '%1' (%2 x %3 mm) is too small for a card of %4 x "
                          "%5 mm")
                          .arg(page, mm(widthMm), mm(heightMm), mm(WidthMm), mm(HeightMm));
    if (const auto smallest = PaperSizes::SmallestHolding((WidthMm - Slack) / MmPerPoint,
                                                          (HeightMm - Slack) / MmPerPoint)) {
        refusal += QStringLiteral("; %1 is the smallest paper that holds one").arg(smallest->name);
    }
    return refusal;
}

}  // namespace CardSize

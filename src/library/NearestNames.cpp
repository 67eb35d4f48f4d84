// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/NearestNames.h"

#include <algorithm>
#include <vector>

namespace {

// The edit distance of two texts, stopping early once it exceeds limit.
qsizetype Distance(const QString& a, const QString& b, qsizetype limit) {
    // The length difference is a lower bound on the distance, so texts of too different lengths
    // are refused without the table.
    if (std::abs(a.size() - b.size()) > limit) return limit + 1;
    // One row of the usual table: after step i, row[j] is the distance between a's first i
    // characters and b's first j.
    std::vector<qsizetype> row(static_cast<std::size_t>(b.size()) + 1);
    for (qsizetype j = 0; j <= b.size(); ++j) row[static_cast<std::size_t>(j)] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // diagonal carries the previous row's value at j-1, which the loop overwrites before it is
        // needed.
        qsizetype diagonal = row[0];
        row[0] = i;
        qsizetype best = row[0];
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const auto at = static_cast<std::size_t>(j);
            const qsizetype above = row[at];
            row[at] =
                std::min({above + 1, row[at - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
            best = std::min(best, row[at]);
        }
        // No cell of a later row can be smaller than this row's minimum, so the limit can no
        // longer be met.
        if (best > limit) return limit + 1;
    }
    return row.back();
}

}  // namespace

QStringList NearestNames::To(const QString& wanted, const QStringList& names, int most) {
    // Trimmed, case-folded texts are compared; an empty wanted text suggests nothing.
    const QString folded = wanted.trimmed().toCaseFolded();
    if (folded.isEmpty()) return {};
    // A name that holds the wanted text, or is held by it, comes before any
    // slip of typing; among each, the closer first, then the stored order.
    struct Near {
        int kind;
        qsizetype distance;
        qsizetype index;
    };
    // Typos allowed grow with length: "fireball" (8) allows 2, a 12-letter name 4.
    const qsizetype limit = std::max<qsizetype>(2, folded.size() / 3);
    std::vector<Near> near;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString name = names[i].trimmed().toCaseFolded();
        if (name.isEmpty()) continue;
        if (name.contains(folded) || folded.contains(name)) {
            // The distance of a held or holding name is just the length difference: "fire" against
            // "fireball" is 4.
            near.push_back({0, std::abs(name.size() - folded.size()), i});
        } else if (const qsizetype d = Distance(folded, name, limit); d <= limit) {
            near.push_back({1, d, i});
        }
    }
    std::stable_sort(near.begin(), near.end(), [](const Near& a, const Near& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.distance < b.distance;
    });
    QStringList nearest;
    for (const Near& n : near) {
        // Stored names that are equal appear once, and at most most are returned.
        if (nearest.size() == most) break;
        if (!nearest.contains(names[n.index])) nearest.append(names[n.index]);
    }
    return nearest;
}

QString NearestNames::Suggestion(const QString& wanted, const QStringList& names) {
    QStringList quoted;
    for (const QString& name : To(wanted, names)) quoted.append(u'"' + name + u'"');
    if (quoted.isEmpty()) return {};
    // Three names read "A", "B" or "C"; one name reads just "A".
    const QString last = quoted.takeLast();
    return QStringLiteral(" Did you mean %1?")
        .arg(quoted.isEmpty() ? last
                              : quoted.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/SchoolNames.h"

#include "library/engine/CaseBlindCollation.h"
#include "model/TrimBlanks.h"

#include <unordered_set>

QString SchoolNames::Stored(const QString& name) { return TrimBlanks(name); }

std::optional<QString> SchoolNames::Refusal(const QString& name) {
    const QString stored = Stored(name);
    // The checks run in order (empty after trimming, then length, then control characters), and
    // the first one that fails gives the message.
    if (stored.isEmpty()) return QStringLiteral("A school has a name; an empty one is not added.");
    // Length counts UTF-16 units as QString::size does; the message quotes only the first 20 of
    // them.
    if (stored.size() > MaxLength) {
        return QStringLiteral(
                   "The school \"%1...\" is %2 characters long; the list of schools "
                   "holds names of at most %3.")
            .arg(stored.left(20))
            .arg(stored.size())
            .arg(MaxLength);
    }
    // Other_Control covers characters such as CR, LF and tab. The Unicode line and paragraph
    // separators fall in other categories, so they are checked by name.
    for (const QChar c : stored) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            return QStringLiteral(
                       "The school \"%1\" holds a line break or another control "
                       "character, which the list of schools, one name a line, "
                       "cannot hold.")
                .arg(stored);
        }
    }
    return std::nullopt;
}

QStringList SchoolNames::Missing(const QStringList& list, const QStringList& wanted) {
    std::unordered_set<std::u32string> held;
    for (const QString& school : list) held.insert(CaseBlindCollation::Key(Stored(school)));
    QStringList missing;
    for (const QString& name : wanted) {
        const QString stored = Stored(name);
        // The same set records each new key, so a name repeated in wanted is added once. For
        // example, "fire" and " FIRE " give only "fire".
        if (held.insert(CaseBlindCollation::Key(stored)).second) missing.append(stored);
    }
    return missing;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the library's list of schools (Sphere Names) can hold, and which names
// it lacks. Names are stored trimmed, as Fetch_Schools_List gives them back,
// and compared as the library compares them (CaseBlindCollation), so that
// "evocation" is the list's "Evocation" and is never added beside it.
class SchoolNames {
public:
    // The longest name the list takes, in characters. The column itself is
    // text of any length; a name this long is a pasted sentence rather than
    // a school, and would not fit a line of the details or a card.
    static constexpr qsizetype MaxLength = 100;

    // The name as the list stores it.
    static QString Stored(const QString& name);
    // Why the list cannot hold the name (trimmed first), or nothing. The list
    // is read and written one name a line, so a name holds no line break or
    // other control character.
    static std::optional<QString> Refusal(const QString& name);
    // The names of wanted that list does not hold, trimmed, each once, in the
    // order first met.
    static QStringList Missing(const QStringList& list, const QStringList& wanted);
};

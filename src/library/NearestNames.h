// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The stored names a person most likely meant by a name the library does not
// hold: those that hold it or that it holds, then those a few typing slips
// away, letter case ignored. Used to suggest a spellbook or school.
class NearestNames {
public:
    static QStringList To(const QString& wanted, const QStringList& names, int most = 3);
    // " Did you mean "A" or "B"?", or empty when no name is near.
    static QString Suggestion(const QString& wanted, const QStringList& names);
};

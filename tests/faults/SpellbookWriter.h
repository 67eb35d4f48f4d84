// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Writes exchange files of invented spells, "Spell 1" to "Spell n", for the
// fault tests: large ones, and ones whose rows fill the library's pages fast.
class SpellbookWriter {
public:
    // What every spell of a file holds apart from its name.
    struct Version {
        QByteArray level;
        QByteArray schools;  // as the file gives them, joined with "~~"
        int descriptionBytes = 100;
    };

    // A spellbook (.sbok) of the given book name and caster's level.
    static void WriteSpellbook(const QString& path, const QByteArray& book,
                               const QByteArray& casterLevel, int count, const Version& version);
    // A spell file (.spel).
    static void WriteSpells(const QString& path, int count, const Version& version);

    static QString Name(int i);

private:
    static void Write(const QString& path, const QByteArray& header, int count,
                      const Version& version);
};

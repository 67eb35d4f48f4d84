// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SpellCollection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Writes spell and spellbook files that the reader reads back to exactly the
// values given: the magic line, the count, the spellbook header, one line of
// sixteen fields per spell, CR LF line ends, Windows-1252 bytes. A value that
// would not come back unchanged is refused with the spell and field named; in
// lossy mode it is written with a stated replacement and the change is kept.
class ExchangeWriter {
public:
    enum class Mode { Refuse, Lossy };

    // One value written other than it was, in lossy mode.
    struct Change {
        QString owner;  // `Spell "Name"` or `Spellbook "Name"`
        QString field;  // the key of the field, as `show` names it
        QString what;   // the replacement, in words
    };

    explicit ExchangeWriter(Mode mode = Mode::Refuse) : m_mode(mode) {}

    // The file's bytes. Throws TW_Error naming the spell and field of the first
    // value that would not read back unchanged (Refuse mode only).
    QByteArray SpellFile(const TW_SpellCollection& spells);
    // header: the thirteen spellbook header values in field order.
    QByteArray SpellbookFile(const QStringList& header, const TW_SpellCollection& spells);

    // What lossy mode changed, in the order written.
    const std::vector<Change>& Changes() const { return m_changes; }

    // Replaces or creates the file at path with the bytes, whole or not at all.
    static void Save(const QString& path, const QByteArray& bytes);

private:
    enum class Kind { Plain, Description, School };
    // Each spell's line, counting them for a long export's progress.
    void WriteSpells(QByteArray& out, const TW_SpellCollection& spells);
    void WriteSpell(QByteArray& out, const TW_Spell& spell);
    // endsLine: no separator follows; endsList: no school separator follows.
    void WriteField(QByteArray& out, QStringView text, Kind kind, bool endsLine,
                    bool endsList = true);
    void Problem(const QString& field, const char* refusal, const char* replacement);

    Mode m_mode;
    QString m_owner;
    QString m_field;
    std::vector<Change> m_changes;
};

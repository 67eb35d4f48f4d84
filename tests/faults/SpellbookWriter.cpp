// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpellbookWriter.h"

#include <QFile>

#include <stdexcept>

// Name(3) gives "Spell 3".
QString SpellbookWriter::Name(int i) { return QStringLiteral("Spell %1").arg(i); }

void SpellbookWriter::WriteSpellbook(const QString& path, const QByteArray& book,
                                     const QByteArray& casterLevel, int count,
                                     const Version& version) {
    // The spellbook header line is the book, then the caster level, then fixed fields ending 1 to
    // 9, closed by CRLF.
    Write(path, book + "||" + casterLevel + "||Elf||Mage||1||2||3||4||5||6||7||8||9\r\n", count,
          version);
}

void SpellbookWriter::WriteSpells(const QString& path, int count, const Version& version) {
    // An empty header makes a plain spell file.
    Write(path, QByteArray(), count, version);
}

void SpellbookWriter::Write(const QString& path, const QByteArray& header, int count,
                            const Version& version) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    QByteArray description;
    while (description.size() < version.descriptionBytes) description += "Runes in ash and ember. ";
    description.truncate(version.descriptionBytes);

    // The file opens with a fixed first line and the spell count, then the header, if any.
    QByteArray text = "For Tomewright Use Only\r\n" + QByteArray::number(count) + "\r\n" + header;
    for (int i = 1; i <= count; ++i) {
        text += Name(i).toLatin1() + "||" + version.level +
                "||Common||||1||2||V,S||Touch||1 turn||One||Round(s)||1||None||" + description +
                "||Author||" + version.schools + "\r\n";
        // Past 1 MiB the text is written out and cleared, so a large count never holds the whole
        // file in memory.
        if (text.size() > (1 << 20)) {
            file.write(text);
            text.clear();
        }
    }
    file.write(text);
    // A flush that fails throws, naming the path.
    if (!file.flush()) throw std::runtime_error("cannot write " + path.toStdString());
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/SpellTexts.h"

#include "exchange/CastingTimeUnit.h"

#include <QStringList>

QString SpellTexts::Schools(const TW_Spell& spell) {
    const TW_List list = spell.Fetch_Spell_Schools_Collection();
    // A null list gives an empty string.
    return list ? list->join(QStringLiteral(", ")) : QString();
}

QString SpellTexts::CastingTime(const TW_Spell& spell) {
    QStringList casting;
    // Each part is added only when it is non-empty. "1" with no unit gives "1", and a unit alone
    // gives only the unit's entry.
    if (!spell.Fetch_Spell_Casting_Time().isEmpty()) casting << spell.Fetch_Spell_Casting_Time();
    if (!spell.Fetch_Spell_Casting_Time_Type().isEmpty())
        casting << CastingTimeUnit::EntryForUnit(spell.Fetch_Spell_Casting_Time_Type());
    return casting.join(u' ');
}

QString SpellTexts::Source(const TW_Spell& spell) {
    // Trimming means a book or page of blanks only is left out. Book "2" and page "114" give "Book
    // 2, p. 114".
    const QString book = spell.Fetch_Spell_Book_Number().trimmed();
    const QString page = spell.Fetch_Spell_Page_Number().trimmed();
    QStringList parts;
    if (!book.isEmpty()) parts << QStringLiteral("Book %1").arg(book);
    if (!page.isEmpty()) parts << QStringLiteral("p. %1").arg(page);
    return parts.join(QStringLiteral(", "));
}

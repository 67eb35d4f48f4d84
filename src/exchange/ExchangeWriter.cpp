// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ExchangeWriter.h"

#include "exchange/CastingTimeFileWords.h"
#include "model/TW_Error.h"
#include "model/WholeFile.h"
#include "model/Windows1252.h"
#include "model/WorkProgress.h"

#include <QHash>

#include <array>

namespace {

// Written first in both kinds of file, followed by the spell count on a line of its own.
const QByteArray MagicLine = QByteArrayLiteral("For Tomewright Use Only");
const QByteArray LineEnd = QByteArrayLiteral("\r\n");
const QByteArray Separator = QByteArrayLiteral("||");
const QByteArray SchoolSeparator = QByteArrayLiteral("~~");
const QByteArray LineBreakMark = QByteArrayLiteral("^^");

// Windows-1252 stand-ins for characters that would join a separator: the
// broken bar, the small tilde and the modifier circumflex.
constexpr char BrokenBar = '\xA6';
constexpr char SmallTilde = '\x98';
constexpr char Circumflex = '\x88';

// Names used only to label a header value in a refusal or a recorded change; their order is the
// order in which SpellbookFile writes the thirteen header values.
const std::array<const char*, 13> HeaderKeys = {"name", "level", "race", "class", "1st",
                                                "2nd",  "3rd",   "4th",  "5th",   "6th",
                                                "7th",  "8th",   "9th"};

// The byte the reader decodes to c, or -1. The table is taken from the decoder
// itself, so the two stay each other's inverse.
int Encode(char16_t c) {
    // Code points below 0x80 and from 0xA0 to 0xFF are the same byte in Windows-1252. Any other
    // character is looked up in a table built by decoding each byte from 0x80 to 0x9F, and a
    // character that none of those bytes decodes to gives -1.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    // The table is built on the first call only, because a static local's initializer runs once.
    static const QHash<char16_t, int> high = [] {
        QHash<char16_t, int> table;
        for (int b = 0x80; b < 0xA0; ++b) {
            const char byte = static_cast<char>(b);
            table.insert(Windows1252::Decode(&byte, 1).at(0).unicode(), b);
        }
        return table;
    }();
    return high.value(c, -1);
}

}  // namespace

// In Refuse mode the first problem throws, so SpellFile or SpellbookFile leaves before returning
// any bytes. In Lossy mode the replacement is recorded, and writing goes on.
void ExchangeWriter::Problem(const QString& field, const char* refusal, const char* replacement) {
    if (m_mode == Mode::Refuse) {
        throw TW_Error(
            TW_Error::Refusal::LossyText, TW_Error::InvalidPropertyValue, QStringLiteral("Export"),
            QStringLiteral("%1, field %2: %3.").arg(m_owner, field, QString::fromUtf8(refusal)));
    }
    const QString what = QString::fromUtf8(replacement);
    // Only a change equal to the one just before it is dropped. Ten characters outside
    // Windows-1252 in one field give one change, but the same fault in two spells gives two,
    // because the owner differs.
    if (!m_changes.empty()) {
        const Change& last = m_changes.back();
        if (last.owner == m_owner && last.field == field && last.what == what) return;
    }
    m_changes.push_back({m_owner, field, what});
}

void ExchangeWriter::WriteField(QByteArray& out, QStringView text, Kind kind, bool endsLine,
                                bool endsList) {
    // What the reader cuts at: a literal bar, tilde or caret written just
    // before makes a pair with the next one.
    char previous = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        const bool last = i + 1 == size;
        const char16_t next = last ? 0 : text[i + 1].unicode();
        char byte;
        // CR LF counts as one break. A lone CR or LF is also written as one break but is reported.
        // In a description a break becomes the ^^ mark; in any other field it becomes a blank,
        // because a raw break would end the spell's line.
        if (c == u'\r' || c == u'\n') {
            const bool pair = c == u'\r' && next == u'\n';
            if (kind == Kind::Description) {
                if (!pair) {
                    Problem(m_field, "holds a line break that is not CR LF",
                            "a line break that was not CR LF written as CR LF");
                }
                out += LineBreakMark;
            } else {
                Problem(m_field, "holds a line break, which would end the line",
                        "a line break written as a blank");
                out += ' ';
            }
            if (pair) ++i;
            // The mark or blank just written cannot pair with the next character, so the pairing
            // check starts over.
            previous = 0;
            continue;
        }
        // For "a||b", the second bar follows a written bar and becomes a broken bar, giving
        // "a|¦b". For a field "a|" followed by a separator, the bytes "a|||" would split after
        // "a", so the trailing bar is replaced too.
        if (c == u'|' && (previous == '|' || (last && !endsLine))) {
            Problem(m_field, "holds \"|\" next to a field separator (\"||\")",
                    "\"|\" next to a separator written as \"\xC2\xA6\"");
            byte = BrokenBar;
        } else if (c == u'~' && kind == Kind::School && (previous == '~' || (last && !endsList))) {
            Problem(m_field, "holds \"~\" next to a school separator (\"~~\")",
                    "\"~\" next to a school separator written as \"\xCB\x9C\"");
            byte = SmallTilde;
        } else if (c == u'^' && kind == Kind::Description &&
                   (previous == '^' || next == u'\r' || next == u'\n')) {
            Problem(m_field,
                    "holds \"^^\" or \"^\" before a line break, which the reader "
                    "would turn into a line break",
                    "\"^\" written as \"\xCB\x86\"");
            byte = Circumflex;
        } else {
            const int b = Encode(c);
            if (b < 0) {
                Problem(m_field, "holds a character outside Windows-1252",
                        "characters outside Windows-1252 written as \"?\"");
                // A surrogate pair is one character, so both halves give a single "?".
                if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(next)) ++i;
                byte = '?';
            } else {
                byte = static_cast<char>(b);
            }
        }
        out += byte;
        // The byte actually written is kept, so a bar already replaced by a broken bar does not
        // count as "|" for the next character.
        previous = byte;
    }
}

void ExchangeWriter::WriteSpell(QByteArray& out, const TW_Spell& spell) {
    m_owner = QStringLiteral("Spell \"%1\"").arg(spell.Fetch_Spell_Name());
    // Every field written through this helper is followed by a separator, so endsLine is always
    // false here.
    auto field = [&](const char* key, const QString& value, Kind kind = Kind::Plain) {
        m_field = QLatin1String(key);
        WriteField(out, value, kind, false);
        out += Separator;
    };
    field("name", spell.Fetch_Spell_Name());
    field("level", spell.Fetch_Spell_Level());
    field("frequency", spell.Fetch_Spell_Frequency());
    // The empty field keeps the positions the reader expects: name through author plus schools
    // make sixteen fields a line.
    out += Separator;  // field 3: the reader skips it
    field("book_number", spell.Fetch_Spell_Book_Number());
    field("page_number", spell.Fetch_Spell_Page_Number());
    field("components", spell.Fetch_Spell_Components());
    field("range", spell.Fetch_Spell_Range());
    field("duration", spell.Fetch_Spell_Duration());
    field("area_of_effect", spell.Fetch_Spell_Area_of_Effect());
    QString unit = spell.Fetch_Spell_Casting_Time_Type();
    if (!unit.isEmpty() && !CastingTimeFileWords::IsWord(unit)) {
        // The field is named explicitly because m_field still holds "area_of_effect" at this
        // point.
        Problem(QStringLiteral("casting_time_type"),
                "is not one of the unit words the reader reads back",
                "a unit the reader does not read written as no unit");
        unit.clear();
    }
    field("casting_time_type", unit);
    field("casting_time", spell.Fetch_Spell_Casting_Time());
    field("saving_throw", spell.Fetch_Spell_Saving_Throw());
    field("description", spell.Fetch_Spell_Description(), Kind::Description);
    field("author", spell.Fetch_Spell_Author());

    m_field = QStringLiteral("schools");
    const TW_List list = spell.Fetch_Spell_Schools_Collection();
    // A null list is written as no schools.
    QStringList schools = list ? *list : QStringList();
    // An empty field reads back as no school at all, not as one empty school.
    if (schools.size() == 1 && schools.first().isEmpty()) {
        Problem(m_field, "is one empty school, which reads back as no school",
                "one empty school written as no school");
        schools.clear();
    }
    // Schools are joined by "~~" and form the line's last field, so endsLine is true. Only the
    // last school gets endsList true.
    for (qsizetype i = 0; i < schools.size(); ++i) {
        if (i > 0) out += SchoolSeparator;
        WriteField(out, schools[i], Kind::School, true, i + 1 == schools.size());
    }
    out += LineEnd;
}

void ExchangeWriter::WriteSpells(QByteArray& out, const TW_SpellCollection& spells) {
    WorkProgress progress(QStringLiteral("Exporting"), qint64(spells.size()),
                          QStringLiteral("spells"));
    qint64 done = 0;
    for (const TW_SpellRef& spell : spells) {
        WriteSpell(out, *spell);
        progress.Advance(++done);
    }
}

QByteArray ExchangeWriter::SpellFile(const TW_SpellCollection& spells) {
    // Changes() reports only the file most recently built.
    m_changes.clear();
    QByteArray out;
    // The reserve is a size estimate of 512 bytes a spell; it affects only how often the array
    // reallocates.
    out.reserve(static_cast<qsizetype>(spells.size()) * 512 + 64);
    out += MagicLine + LineEnd + QByteArray::number(static_cast<qint64>(spells.size())) + LineEnd;
    WriteSpells(out, spells);
    return out;
}

QByteArray ExchangeWriter::SpellbookFile(const QStringList& header,
                                         const TW_SpellCollection& spells) {
    m_changes.clear();
    QByteArray out;
    out.reserve(static_cast<qsizetype>(spells.size()) * 512 + 256);
    out += MagicLine + LineEnd + QByteArray::number(static_cast<qint64>(spells.size())) + LineEnd;
    // QStringList::value gives an empty string past the end, so missing header values are written
    // empty and values beyond the thirteenth are ignored.
    m_owner = QStringLiteral("Spellbook \"%1\"").arg(header.value(0));
    for (std::size_t i = 0; i < HeaderKeys.size(); ++i) {
        if (i > 0) out += Separator;
        m_field = QLatin1String(HeaderKeys[i]);
        // Only the last header value ends the line, so a trailing "|" is replaced in every value
        // except that one.
        WriteField(out, header.value(static_cast<qsizetype>(i)), Kind::Plain,
                   i + 1 == HeaderKeys.size());
    }
    out += LineEnd;
    WriteSpells(out, spells);
    return out;
}

void ExchangeWriter::Save(const QString& path, const QByteArray& bytes) {
    WholeFile(QStringLiteral("Export")).Write(path, bytes);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SpellCommand.h"

#include "cli/TerminalText.h"
#include "exchange/SpellTexts.h"
#include "library/LibraryReader.h"
#include "library/NearestNames.h"

#include <QRegularExpression>
#include <QTextStream>

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Columns taken by a label, its colon and its padding; every value and every continuation line
// starts at this column.
constexpr int LabelWidth = 16;
// The narrowest width ever returned by OutputColumns, even when the terminal reports fewer
// columns.
constexpr int FewestColumns = 40;

// Words of one paragraph in lines of at most width characters; a word longer
// than a line is cut, since it could not be read past the edge anyway.
QStringList Wrapped(const QString& paragraph, int width) {
    QStringList lines;
    QString line;
    // Splitting on blanks with empty parts skipped collapses runs of blanks. At width 10, "an
    // extraordinarily long" gives "an", "extraordin" and "arily long".
    for (QString word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
        while (word.size() > width) {
            if (!line.isEmpty()) lines.append(std::exchange(line, QString()));
            lines.append(word.left(width));
            word.remove(0, width);
        }
        if (line.isEmpty()) {
            line = word;
        } else if (line.size() + 1 + word.size() <= width) {
            line += u' ' + word;
        } else {
            lines.append(std::exchange(line, word));
        }
    }
    // The last line is always appended, even when empty, so an empty paragraph still prints one
    // blank line and paragraph breaks survive.
    lines.append(line);
    return lines;
}

// A field's value after its label, continuation lines under the value.
void WriteField(QTextStream& out, const QString& label, const QString& value, int columns) {
    const QString indent(LabelWidth, u' ');
    // The value is escaped before wrapping so that escapes count toward the width. At least 10
    // columns are kept for the value whatever columns is.
    const QStringList lines =
        Wrapped(TerminalText::Escape(value), std::max(columns - LabelWidth, 10));
    // Wrapped never returns an empty list, so first() always exists. leftJustified pads but never
    // cuts a label.
    out << (label + u':').leftJustified(LabelWidth) << lines.first() << '\n';
    for (qsizetype i = 1; i < lines.size(); ++i) out << indent << lines[i] << '\n';
}

}  // namespace

namespace SpellCommand {

int OutputColumns() {
    winsize size{};
    // A terminal reporting 0 columns falls through to $COLUMNS. A 30-column terminal yields 40.
    if (isatty(STDOUT_FILENO) == 1 && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
        size.ws_col > 0)
        return std::max<int>(size.ws_col, FewestColumns);
    bool ok = false;
    const int columns = qEnvironmentVariableIntValue("COLUMNS", &ok);
    // An unset or non-numeric $COLUMNS gives 80, which is not subject to the 40-column minimum.
    return ok && columns > 0 ? std::max(columns, FewestColumns) : 80;
}

int Spell(const LibrarySettings& settings, const QString& name, int columns, QTextStream& out,
          QTextStream& err) {
    TW_SpellRef spell;
    QStringList spellbooks;
    {
        LibraryReader reader(settings);
        QStringList missing;
        const TW_SpellCollection found = reader.SpellsNamed({name}, missing);
        if (found.empty()) {
            // On a miss, spells matched by the trimmed name through the ordinary name filter
            // become the candidates for the suggestion appended after the sentence.
            SpellFilter similar;
            similar.name = name.trimmed();
            QStringList names;
            for (const TW_SpellRef& candidate : reader.Spells(similar))
                names.append(candidate->Fetch_Spell_Name());
            err << "tw-library: The library holds no spell \"" << TerminalText::Escape(name)
                << "\"." << TerminalText::Escape(NearestNames::Suggestion(name, names)) << Qt::endl;
            return 1;
        }
        // Only the first spell found is shown, and its spellbooks are looked up by its stored name
        // rather than the name typed.
        spell = found.front();
        spellbooks = reader.SpellbooksListing(spell->Fetch_Spell_Name());
    }
    out << TerminalText::Escape(spell->Fetch_Spell_Name()) << '\n';
    WriteField(out, QStringLiteral("Level"), spell->Fetch_Spell_Level(), columns);
    WriteField(out, QStringLiteral("Schools"), SpellTexts::Schools(*spell), columns);
    WriteField(out, QStringLiteral("Caster"), spell->Fetch_Spell_Author(), columns);
    WriteField(out, QStringLiteral("Book"), SpellTexts::Source(*spell), columns);
    WriteField(out, QStringLiteral("Frequency"), spell->Fetch_Spell_Frequency(), columns);
    WriteField(out, QStringLiteral("Casting time"), SpellTexts::CastingTime(*spell), columns);
    WriteField(out, QStringLiteral("Range"), spell->Fetch_Spell_Range(), columns);
    WriteField(out, QStringLiteral("Duration"), spell->Fetch_Spell_Duration(), columns);
    WriteField(out, QStringLiteral("Area of effect"), spell->Fetch_Spell_Area_of_Effect(), columns);
    WriteField(out, QStringLiteral("Components"), spell->Fetch_Spell_Components(), columns);
    WriteField(out, QStringLiteral("Saving throw"), spell->Fetch_Spell_Saving_Throw(), columns);
    WriteField(out, QStringLiteral("Spellbooks"), spellbooks.join(QStringLiteral(", ")), columns);
    out << '\n';
    // The description keeps its own paragraphs; each is wrapped on its own.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    // Any of the three line-end forms starts a new paragraph. Paragraphs wrap to the full width
    // with no indent.
    for (const QString& paragraph : spell->Fetch_Spell_Description().split(lineBreak)) {
        for (const QString& line : Wrapped(TerminalText::Escape(paragraph), columns))
            out << line << '\n';
    }
    out.flush();
    return 0;
}

}  // namespace SpellCommand

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SearchCommand.h"

#include "cli/SpellOutput.h"
#include "cli/TerminalSink.h"
#include "cli/TerminalText.h"
#include "exchange/SpellTexts.h"
#include "library/LibraryReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <optional>

#include <unistd.h>

namespace {

// A found line longer than this is shown as the part around its first mark.
constexpr qsizetype LongestLine = 160;
// The shown part starts this many characters before the first mark, and may move back a little
// further to a blank.
constexpr qsizetype Before = 50;

// These fields are searched in this order only when the description holds no mark, and the first
// with a marked line wins. Name and level are absent, so a spell matched by its name alone gets an
// empty FoundLine.
constexpr TW_Spell::Field OtherFields[] = {
    TW_Spell::Components,   TW_Spell::Range,       TW_Spell::Duration,
    TW_Spell::AreaOfEffect, TW_Spell::SavingThrow, TW_Spell::Author,
};

// The line of text holding the most marks, the first of them on a tie, with
// its marks; none when text holds none. Marks are found in the whole text,
// so a phrase across a line break marks the words on the line shown.
std::optional<SearchCommand::FoundLine> MostMarkedLine(const QString& text,
                                                       const TextQuery& query) {
    // The walk below takes these (start in text, length) pairs in rising order of start, and hands
    // each to the line it starts on.
    const auto marks = query.Found(text);
    std::optional<SearchCommand::FoundLine> best;
    auto mark = marks.begin();
    qsizetype start = 0;
    // The walk stops once the marks run out, so lines after the last mark are never split out.
    while (mark != marks.end()) {
        qsizetype end = text.indexOf(u'\n', start);
        // The last line has no newline, so it ends at the text's end.
        if (end < 0) end = text.size();
        QStringView line = QStringView(text).sliced(start, end - start);
        // Dropping a trailing carriage return shortens only the line's end, so mark positions
        // measured from its start stay right.
        if (line.endsWith(u'\r')) line.chop(1);
        std::vector<std::pair<qsizetype, qsizetype>> inLine;
        for (; mark != marks.end() && mark->first < end; ++mark) {
            inLine.emplace_back(mark->first - start, mark->second);
        }
        // The comparison is strict, so ties keep the earlier line. For lines holding 2, 3 and 3
        // marks, the second line is chosen.
        if (!inLine.empty() && (!best || inLine.size() > best->marks.size())) {
            best = SearchCommand::FoundLine{{}, line.toString(), std::move(inLine)};
        }
        start = end + 1;
    }
    return best;
}

// The part of a long line around its first mark, the marks moved with it.
void Shorten(SearchCommand::FoundLine& found) {
    // A line of up to 160 characters is kept whole, marks unchanged.
    if (found.line.size() <= LongestLine) return;
    qsizetype from = std::max<qsizetype>(0, found.marks.front().first - Before);
    // Cut at a blank, not inside a word.
    if (from > 0) {
        // lastIndexOf searches backwards from from, so this is the nearest blank at or before the
        // cut.
        const qsizetype blank = found.line.lastIndexOf(u' ', from);
        // The cut moves back only to a blank fewer than 20 characters away. Otherwise it stays
        // mid-word. For a 300-character line whose first mark is at 120, from is 70. A blank at 62
        // makes it 63, and to becomes 223.
        if (blank >= 0 && from - blank < 20) from = blank + 1;
    }
    const qsizetype to = std::min(found.line.size(), from + LongestLine);
    // Each ellipsis is one character, so kept marks shift by the head's length as well as by from.
    const QString head = from > 0 ? QStringLiteral("…") : QString();
    const QString tail = to < found.line.size() ? QStringLiteral("…") : QString();
    std::vector<std::pair<qsizetype, qsizetype>> kept;
    for (const auto& [at, length] : found.marks) {
        // Only marks lying wholly inside the shown part survive. Later marks past the cut are
        // dropped rather than clipped.
        if (at >= from && at + length <= to) kept.emplace_back(at - from + head.size(), length);
    }
    found.line = head + found.line.mid(from, to - from) + tail;
    found.marks = std::move(kept);
}

}  // namespace

namespace SearchCommand {

FoundLine LineFound(const TW_Spell& spell, const TextQuery& query) {
    std::optional<FoundLine> found = MostMarkedLine(spell.Fetch_Spell_Description(), query);
    if (found) {
        found->field = SpellOutput::Key(TW_Spell::Description);
    } else {
        for (const TW_Spell::Field field : OtherFields) {
            found = MostMarkedLine(spell.FieldText(field), query);
            if (!found) continue;
            found->field = SpellOutput::Key(field);
            break;
        }
    }
    // With no marked line anywhere, field and line are both empty. The text output then prints
    // only the spell's header line, and JSON and CSV carry empty values.
    if (!found) return {};
    // A tab would be shown escaped; it is as good as a blank here.
    found->line.replace(u'\t', u' ');
    Shorten(*found);
    return *found;
}

// Marks must be in rising order and must not overlap, since each gap is sliced from where the
// previous mark ended.
QString Marked(const FoundLine& found, bool terminal) {
    // On a terminal the marks use the escape sequences that turn bold on and then back to normal
    // intensity; elsewhere they are plain brackets.
    const QString open = terminal ? QStringLiteral("\x1b[1m") : QStringLiteral("[");
    const QString close = terminal ? QStringLiteral("\x1b[22m") : QStringLiteral("]");
    QString marked;
    qsizetype at = 0;
    for (const auto& [start, length] : found.marks) {
        // Pieces are cut from the raw line and escaped one by one. Escaping the whole line first
        // would lengthen characters and move every mark position.
        marked += TerminalText::Escape(QStringView(found.line).sliced(at, start - at));
        marked +=
            open + TerminalText::Escape(QStringView(found.line).sliced(start, length)) + close;
        at = start + length;
    }
    return marked + TerminalText::Escape(QStringView(found.line).sliced(at));
}

int Search(const LibrarySettings& settings, const SpellFilter& filter,
           ReadbackCommands::Format format, QTextStream& out, QTextStream& err) {
    LibraryReader reader(settings);
    const TW_SpellCollection found = reader.Spells(filter);
    // The note about indexing goes to err, so it never mixes with the JSON or CSV on out.
    ReadbackCommands::SayWhenNotIndexed(reader, filter, err);
    if (format == ReadbackCommands::Format::Json) {
        QJsonArray array;
        for (const TW_SpellRef& spell : found) {
            const FoundLine line = LineFound(*spell, filter.text);
            const TW_List schools = spell->Fetch_Spell_Schools_Collection();
            array.append(QJsonObject{
                {QStringLiteral("name"), spell->Fetch_Spell_Name()},
                {QStringLiteral("level"), spell->Fetch_Spell_Level()},
                {QStringLiteral("schools"),
                 QJsonArray::fromStringList(schools ? *schools : QStringList())},
                {QStringLiteral("field"), line.field},
                {QStringLiteral("line"), line.line},
            });
        }
        // The section starts only after the array is built, so it covers just the one write of
        // data that must reach programs unescaped.
        const TerminalSink::ExactSection data(out);
        out << QJsonDocument(array).toJson(QJsonDocument::Indented);
    } else if (format == ReadbackCommands::Format::Csv) {
        const TerminalSink::ExactSection data(out);
        // Rows end in CRLF, and every value passes through CsvField. Schools are joined with
        // semicolons so they stay in one column.
        out << "name,level,schools,field,line\r\n";
        for (const TW_SpellRef& spell : found) {
            const FoundLine line = LineFound(*spell, filter.text);
            const TW_List schools = spell->Fetch_Spell_Schools_Collection();
            QStringList row;
            for (const QString& value :
                 {spell->Fetch_Spell_Name(), spell->Fetch_Spell_Level(),
                  schools ? schools->join(u';') : QString(), line.field, line.line})
                row.append(SpellOutput::CsvField(value));
            out << row.join(u',') << "\r\n";
        }
    } else {
        // Marks in the terminal's bold only where a person reads them.
        const bool terminal = isatty(STDOUT_FILENO) == 1 &&
                              qEnvironmentVariable("TERM") != u"dumb" &&
                              qEnvironmentVariableIsEmpty("NO_COLOR");
        for (const TW_SpellRef& spell : found) {
            out << ReadbackCommands::OneLine(spell->Fetch_Spell_Name()) << "  level "
                << ReadbackCommands::OneLine(spell->Fetch_Spell_Level()) << "  "
                << ReadbackCommands::OneLine(SpellTexts::Schools(*spell)) << '\n';
            const FoundLine line = LineFound(*spell, filter.text);
            // A spell matched only by its name shows just its header line.
            if (line.line.isEmpty()) continue;
            // The bold's own escapes pass; the line's text is escaped already.
            std::optional<TerminalSink::ExactSection> marks;
            // The exact section is needed only for bold. Bracketed text is already escaped, and
            // the sink's own escaping leaves escaped text as it is.
            if (terminal) marks.emplace(out);
            out << "    " << Marked(line, terminal) << '\n';
        }
    }
    // Out is flushed before the no-match message on err, so that message comes after any results.
    // The status is 0 even when nothing matches.
    out.flush();
    if (found.empty()) err << "No spells match.\n";
    err.flush();
    return 0;
}

}  // namespace SearchCommand

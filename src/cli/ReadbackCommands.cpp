// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ReadbackCommands.h"

#include "cli/SpellOutput.h"
#include "cli/TerminalSink.h"
#include "cli/TerminalText.h"
#include "exchange/ExchangeWriter.h"
#include "exchange/SpellTexts.h"
#include "library/SpellSelection.h"
#include "model/TW_Error.h"
#include "model/WholeFile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace {

// Paths are shown with the platform's separators, then escaped for the terminal.
QString Shown(const QString& path) { return TerminalText::Escape(QDir::toNativeSeparators(path)); }

// JSON keys for the first four header entries, in header order; the entries from index 4 on go
// into per_level instead.
const char* const SpellbookKeys[] = {"name", "level", "race", "class"};

}  // namespace

namespace ReadbackCommands {

// A table whose columns are as wide as their widest text; the last is not padded.
void WriteTable(QTextStream& out, const std::vector<QStringList>& rows) {
    // The first pass widens the vector to the longest row, so rows of different lengths still
    // work, and keeps each column's widest text; rows {"Name", "Level"} and {"Fireball", "3"} give
    // widths 8 and 5.
    std::vector<qsizetype> width;
    for (const QStringList& row : rows) {
        width.resize(std::max<std::size_t>(width.size(), static_cast<std::size_t>(row.size())));
        for (qsizetype i = 0; i < row.size(); ++i)
            width[static_cast<std::size_t>(i)] =
                std::max(width[static_cast<std::size_t>(i)], row[i].size());
    }
    for (const QStringList& row : rows) {
        QString line;
        for (qsizetype i = 0; i < row.size(); ++i) {
            // Each cell but the row's last is padded to its column's width and followed by two
            // blanks: with the widths above, "Name" becomes "Name" plus four blanks plus the two,
            // then "Level" unpadded.
            if (i + 1 < row.size()) {
                line +=
                    row[i].leftJustified(width[static_cast<std::size_t>(i)]) + QStringLiteral("  ");
            } else {
                line += row[i];
            }
        }
        out << line << '\n';
    }
}

// Line breaks and tabs would break a row of the readable table; any other
// control character is shown escaped, never sent to the terminal.
QString OneLine(QString text) {
    // CRLF is replaced first so it becomes one blank; replacing CR and LF separately would turn
    // "a\r\nb" into "a  b" instead of "a b".
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ').replace(u'\n', u' ').replace(u'\t', u' ');
    // Escaping comes after the replacements, so breaks and tabs show as blanks rather than as
    // escapes.
    return TerminalText::Escape(text);
}

void SayWhenNotIndexed(LibraryReader& reader, const SpellFilter& filter, QTextStream& err) {
    // Nothing is said for a filter without text, or when the reader reports a text index.
    if (filter.text.IsEmpty() || reader.TextIndexed()) return;
    err << "Searched without a text index, more slowly: the library's owner adds one with "
           "'tw-library upgrade'.\n";
}

int Spells(const LibrarySettings& settings, const std::optional<QString>& spellbook,
           const SpellFilter& filter, Format format, QTextStream& out, QTextStream& err) {
    TW_SpellCollection found;
    QStringList skipped;
    {
        LibraryReader reader(settings);
        // The table shows no description; a text query looks through them.
        if (format == Format::Text && filter.text.IsEmpty()) reader.WithoutDescriptions();
        QStringList header;
        // skipMissing is true, so a spellbook's listed spells the library lacks never throw here;
        // they come back in skipped and are named on err after the output. The header is not used
        // by this command.
        found = SelectSpells(reader, spellbook, filter, true, header, skipped);
        SayWhenNotIndexed(reader, filter, err);
    }
    if (format == Format::Json) {
        QJsonArray array;
        for (const TW_SpellRef& spell : found) array.append(SpellOutput::Json(*spell));
        const TerminalSink::ExactSection data(out);
        out << QJsonDocument(array).toJson(QJsonDocument::Indented);
    } else if (format == Format::Csv) {
        const TerminalSink::ExactSection data(out);
        // Rows end in CRLF, and cells are joined with commas as SpellOutput's header and rows give
        // them, with no quoting added here.
        out << SpellOutput::CsvHeader().join(u',') << "\r\n";
        for (const TW_SpellRef& spell : found) {
            const QStringList row = SpellOutput::CsvRow(*spell);
            out << row.join(u',') << "\r\n";
        }
    } else {
        // The heading row goes into rows first, so its texts count toward the column widths too.
        std::vector<QStringList> rows{{"Name", "Level", "Caster", "Schools"}};
        for (const TW_SpellRef& spell : found) {
            rows.push_back({OneLine(spell->Fetch_Spell_Name()), OneLine(spell->Fetch_Spell_Level()),
                            OneLine(spell->Fetch_Spell_Author()),
                            OneLine(SpellTexts::Schools(*spell))});
        }
        WriteTable(out, rows);
    }
    // The output is flushed before anything is written to err, so the notes come after it.
    out.flush();
    // Said beside the output, which scripts read as before.
    for (const QString& name : skipped)
        err << "Left out \"" << TerminalText::Escape(name) << "\": not in the library\n";
    // "No spells match" is said only for a filter that asks for something; an empty library listed
    // without a filter prints just the table heading, and the status stays 0 either way.
    if (found.empty() && !filter.IsEmpty()) err << "No spells match.\n";
    err.flush();
    return 0;
}

int Spellbooks(const LibrarySettings& settings, Format format, QTextStream& out) {
    const std::vector<StoredSpellbook> books = LibraryReader(settings).Spellbooks();
    if (format == Format::Json) {
        QJsonArray array;
        for (const StoredSpellbook& book : books) {
            QJsonObject object;
            // The first four header entries become named keys and the rest a list: a header of
            // "Ash", "5", "Elf", "Wizard", "4", "3" gives name "Ash", level "5", race "Elf", class
            // "Wizard" and per_level ["4", "3"].
            for (int i = 0; i < 4; ++i)
                object.insert(QLatin1String(SpellbookKeys[i]), book.header[i]);
            object.insert(QLatin1String("per_level"),
                          QJsonArray::fromStringList(book.header.mid(4)));
            object.insert(QLatin1String("spells"), QJsonArray::fromStringList(book.spells));
            array.append(object);
        }
        const TerminalSink::ExactSection data(out);
        out << QJsonDocument(array).toJson(QJsonDocument::Indented);
    } else {
        std::vector<QStringList> rows{{"Spellbook", "Level", "Race", "Class", "Spells"}};
        for (const StoredSpellbook& book : books) {
            rows.push_back({OneLine(book.header[0]), OneLine(book.header[1]),
                            OneLine(book.header[2]), OneLine(book.header[3]),
                            QString::number(book.spells.size())});
        }
        WriteTable(out, rows);
    }
    out.flush();
    return 0;
}

TW_SpellCollection SelectSpells(LibraryReader& reader, const std::optional<QString>& spellbook,
                                const SpellFilter& filter, bool skipMissing, QStringList& header,
                                QStringList& skipped) {
    // Any TW_Error of reading passes up from SpellSelection::Read; the book's header and its
    // missing names are copied out before the check below.
    SpellSelection selection = SpellSelection::Read(reader, spellbook, filter);
    header = selection.header;
    skipped = selection.missing;
    // When missing names are not to be skipped, the error names the book by the first header entry
    // and quotes each missing name, so missing Light and Sleep read as "Light", "Sleep".
    if (!skipped.isEmpty() && !skipMissing) {
        QStringList quoted;
        for (const QString& name : skipped) quoted.append(u'"' + name + u'"');
        throw TW_Error(TW_Error::FileNotFound, QStringLiteral("Export"),
                       QStringLiteral("Spellbook \"%1\" lists spells the library does not hold: "
                                      "%2. Nothing was written; --skip-missing leaves them out.")
                           .arg(header.first(), quoted.join(QStringLiteral(", "))));
    }
    // The spells are moved out of the selection rather than copied.
    return std::move(selection.spells);
}

int ExportFile(const LibrarySettings& settings, const ExportOptions& options, QTextStream& out,
               QTextStream& err) {
    // Refuse mode makes the writer throw a LossyText refusal for a value that would not read back
    // unchanged; Lossy mode replaces it and records the change.
    ExchangeWriter writer(options.lossy ? ExchangeWriter::Mode::Lossy
                                        : ExchangeWriter::Mode::Refuse);
    QStringList header;
    QStringList skipped;
    TW_SpellCollection spells;
    // With the file on standard output, what the run tells goes to stderr.
    const bool toStandardOutput = WholeFile::IsStandardOutput(options.output);
    // With the file on standard output, the report goes to err so it is not mixed into the file's
    // bytes.
    QTextStream& told = toStandardOutput ? err : out;
    WholeFile target(QStringLiteral("Export"));
    try {
        // The target is judged before any work, and is never the library.
        if (!toStandardOutput) {
            // The library's path is named to the target before the output is checked, so the check
            // runs before the library is read or any file is built.
            target.Keep(settings.path, QStringLiteral("the library"));
            target.Check(options.output);
        }
        LibraryReader reader(settings);
        spells = SelectSpells(reader, options.spellbook, options.filter, options.skipMissing,
                              header, skipped);
        // A named spellbook is written as a spellbook file with its header, and anything else as a
        // spell file.
        const QByteArray bytes =
            options.spellbook ? writer.SpellbookFile(header, spells) : writer.SpellFile(spells);
        if (toStandardOutput) {
            target.WriteStandardOutput(bytes);
        } else {
            target.Write(options.output, bytes);
        }
    } catch (const TW_Error& e) {
        // Only a LossyText refusal is answered here, with status 1; every other TW_Error is thrown
        // on to the caller. The whole file is built before any write, so the refusal comes before
        // anything is written.
        if (e.Refused() != TW_Error::Refusal::LossyText) throw;
        err << "tw-library: " << TerminalText::Escape(e.Description())
            << " Nothing was written; --lossy writes a stated replacement." << Qt::endl;
        return 1;
    }
    // The report line gives the count of spells written, the book's name when there is one, and
    // the target as given.
    told << "Wrote " << spells.size() << " spells";
    if (options.spellbook)
        told << " of spellbook \"" << TerminalText::Escape(header.first()) << '"';
    told << " to " << Shown(options.output) << '\n';
    for (const QString& name : skipped)
        told << "Left out \"" << TerminalText::Escape(name) << "\": not in the library\n";
    // Each replacement Lossy mode made is listed with the spell or book it belongs to and the
    // field changed; Refuse mode never reaches here with a change.
    for (const ExchangeWriter::Change& change : writer.Changes()) {
        told << "Changed " << TerminalText::Escape(change.owner) << ", field " << change.field
             << ": " << TerminalText::Escape(change.what) << '\n';
    }
    // Both streams are flushed; when told is out, the second flush has nothing left to write.
    told.flush();
    out.flush();
    return 0;
}

}  // namespace ReadbackCommands

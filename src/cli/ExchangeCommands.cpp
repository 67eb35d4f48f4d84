// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ExchangeCommands.h"

#include "cli/ExchangeFile.h"
#include "cli/SpellOutput.h"
#include "cli/TerminalSink.h"
#include "cli/TerminalText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace {

// A header value the file never gave (the read stopped before it) is null;
// a value given empty is "".
QJsonValue HeaderValue(const QString& value) {
    // For example, a field the read never reached gives null, while one read as empty gives "".
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value);
}

QJsonValue SpellbookJson(FileKind kind, const SpellbookHeader& header) {
    // A spell file has no spellbook header, so "spellbook" is null for it.
    if (kind != SpellbookFile) return QJsonValue::Null;
    QJsonArray perLevel;
    // per_level holds the fields from FirstLevelField up to FieldCount minus one, in field order.
    for (int i = SpellbookHeader::FirstLevelField; i < SpellbookHeader::FieldCount; ++i)
        perLevel.append(HeaderValue(header.Field(i)));
    return QJsonObject{{"name", HeaderValue(header.Name())},
                       {"level", HeaderValue(header.Field(SpellbookHeader::LevelField))},
                       {"race", HeaderValue(header.Field(SpellbookHeader::RaceField))},
                       {"class", HeaderValue(header.Field(SpellbookHeader::ClassField))},
                       {"per_level", perLevel}};
}

// A spellbook's header comes first, as a table of one row, then an empty line.
void WriteCsvSpellbook(QTextStream& out, const SpellbookHeader& header) {
    // The header row has four fixed keys and then level_1 to level_9, while the values row takes
    // every field from 0 to FieldCount - 1. The two rows line up when FieldCount is 13.
    QStringList keys{"name", "level", "race", "class"};
    for (int level = 1; level <= 9; ++level) keys.append(QStringLiteral("level_%1").arg(level));
    QStringList values;
    for (int i = 0; i < SpellbookHeader::FieldCount; ++i)
        values.append(SpellOutput::CsvField(header.Field(i)));
    // The blank line after the values row separates the spellbook's table from the spells table.
    out << keys.join(u',') << "\r\n" << values.join(u',') << "\r\n\r\n";
}

void WriteCsv(QTextStream& out, FileKind kind, const LoadedFile& file) {
    if (kind == SpellbookFile) WriteCsvSpellbook(out, file.header);
    // The spells table follows for both kinds, with one CsvRow per spell under CsvHeader's
    // columns.
    out << SpellOutput::CsvHeader().join(u',') << "\r\n";
    for (const TW_SpellRef& spell : file.spells) {
        const QStringList row = SpellOutput::CsvRow(*spell);
        out << row.join(u',') << "\r\n";
    }
}

}  // namespace

namespace ExchangeCommands {

int Show(const QString& file, Format format, QTextStream& out, QTextStream& err) {
    ExchangeFile exchange;
    // A name of another type writes nothing to out, only InvalidTypeMessage to err.
    if (!exchange.Load(file)) {
        err << TerminalText::Escape(file) << ": " << InvalidTypeMessage << Qt::endl;
        return 1;
    }
    // In CSV, the spells read before a failure are still written to out. The error then goes to
    // err and the status is 1.
    if (format == Format::Csv) {
        {
            // The inner braces end the ExactSection before anything is written to err.
            const TerminalSink::ExactSection data(out);
            WriteCsv(out, exchange.kind, exchange.file);
        }
        if (exchange.error) {
            err << TerminalText::Escape(exchange.error->Message()) << Qt::endl;
            return 1;
        }
        return 0;
    }
    QJsonArray spells;
    for (const TW_SpellRef& spell : exchange.file.spells) spells.append(SpellOutput::Json(*spell));
    // In JSON the error sits inside the document as an object with number, source and description,
    // null on success, and the status is still 1 when it is set.
    QJsonValue error = QJsonValue::Null;
    if (exchange.error) {
        error = QJsonObject{{"number", exchange.error->Number()},
                            {"source", exchange.error->Source()},
                            {"description", exchange.error->Description()}};
    }
    // file_type is "spel" for a spell file and "sbok" for any other kind that loaded.
    const QJsonObject result{{"file_type", exchange.kind == SpellFile ? "spel" : "sbok"},
                             {"spellbook", SpellbookJson(exchange.kind, exchange.file.header)},
                             {"spells", spells},
                             {"error", error}};
    {
        const TerminalSink::ExactSection data(out);
        out << QJsonDocument(result).toJson(QJsonDocument::Indented);
    }
    return exchange.error ? 1 : 0;
}

// Every file is tried, even after one fails, and all messages go to out. The status is 1 when any
// file failed.
int Check(const QStringList& files, QTextStream& out) {
    int status = 0;
    for (const QString& file : files) {
        ExchangeFile exchange;
        const QString shown = TerminalText::Escape(file);
        if (!exchange.Load(file)) {
            out << shown << ": " << InvalidTypeMessage << Qt::endl;
            status = 1;
            continue;
        }
        if (exchange.error) {
            out << shown << ": " << TerminalText::Escape(exchange.error->Message()) << Qt::endl;
            status = 1;
            continue;
        }
        // Only a file read without error gets a count line, such as: book.sbok: 12 spells
        // (spellbook "Name").
        const auto count = exchange.file.spells.size();
        out << shown << ": " << count << " spells";
        if (exchange.kind == SpellbookFile) {
            out << " (spellbook \"" << TerminalText::Escape(exchange.file.header.Name()) << "\")";
        }
        out << Qt::endl;
    }
    return status;
}

}  // namespace ExchangeCommands

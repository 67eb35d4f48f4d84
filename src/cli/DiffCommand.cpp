// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/DiffCommand.h"

#include "cli/ExchangeCommands.h"
#include "cli/ExchangeFile.h"
#include "cli/SpellOutput.h"
#include "cli/TerminalSink.h"
#include "cli/TerminalText.h"
#include "library/LibraryReader.h"
#include "library/engine/CaseBlindCollation.h"
#include "model/SpellDifference.h"
#include "model/TrimBlanks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <map>
#include <string>
#include <utility>

namespace {

using Format = ReadbackCommands::Format;

// One row of the report: the trimmed name from the file and how its spell compares with the stored
// spell of that name.
struct Compared {
    QString name;
    SpellDifference difference;
};

// The same three words serve the JSON, CSV and table output. The final empty return is reached
// only by a value outside the three states.
QString StateName(SpellDifference::State state) {
    switch (state) {
        case SpellDifference::State::New:
            return QStringLiteral("new");
        case SpellDifference::State::Same:
            return QStringLiteral("same");
        case SpellDifference::State::Different:
            return QStringLiteral("different");
    }
    return {};
}

// The differing fields in the order the difference lists them, as SpellOutput's keys, with
// "schools" appended last when the schools differ.
QStringList FieldKeys(const SpellDifference& difference) {
    QStringList keys;
    for (const TW_Spell::Field field : difference.fields) keys.append(SpellOutput::Key(field));
    if (difference.schools) keys.append(QStringLiteral("schools"));
    return keys;
}

// Each of the file's spells against the stored spell of its name. A record without a name is no
// spell, and an import leaves it out too.
std::vector<Compared> Compare(const LibrarySettings& settings, TW_SpellCollection spells) {
    // Nameless records are erased before names is built, so names[i] and spells[i] stay at the
    // same index in the loop below.
    std::erase_if(spells, [](const TW_SpellRef& spell) {
        return TrimBlanks(spell->Fetch_Spell_Name()).isEmpty();
    });
    QStringList names;
    for (const TW_SpellRef& spell : spells) names.append(TrimBlanks(spell->Fetch_Spell_Name()));
    QStringList missing;
    // All names are asked for in one read of the library.
    const TW_SpellCollection stored = LibraryReader(settings).SpellsNamed(names, missing);
    // Stored spells are keyed by the case-blind key of their trimmed name, so a file's "Fireball"
    // finds a stored "fireball". If two stored names share a key, emplace keeps the first.
    std::map<std::u32string, TW_SpellRef> byKey;
    for (const TW_SpellRef& spell : stored)
        byKey.emplace(CaseBlindCollation::Key(TrimBlanks(spell->Fetch_Spell_Name())), spell);
    std::vector<Compared> compared;
    compared.reserve(spells.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        // A name with no stored match passes nullptr as the stored spell to SpellDifference::Of.
        const auto found = byKey.find(CaseBlindCollation::Key(names[i]));
        compared.push_back(
            {names[i], SpellDifference::Of(found == byKey.end() ? nullptr : found->second.get(),
                                           *spells[std::size_t(i)])});
    }
    return compared;
}

// JSON and CSV return early with only the data, while the table ends with a line of counts.
void Write(const std::vector<Compared>& compared, Format format, QTextStream& out) {
    if (format == Format::Json) {
        QJsonArray array;
        for (const Compared& c : compared) {
            array.append(
                QJsonObject{{"name", c.name},
                            {"state", StateName(c.difference.state)},
                            {"fields", QJsonArray::fromStringList(FieldKeys(c.difference))}});
        }
        // The JSON is written inside a TerminalSink::ExactSection, as the CSV is; the table below
        // is not.
        const TerminalSink::ExactSection data(out);
        out << QJsonDocument(array).toJson(QJsonDocument::Indented);
        return;
    }
    if (format == Format::Csv) {
        const TerminalSink::ExactSection data(out);
        // CSV rows end with CRLF. The field keys are joined with ';' and passed through CsvField,
        // so they stay one column.
        out << "name,state,fields\r\n";
        for (const Compared& c : compared) {
            out << SpellOutput::CsvField(c.name) << ',' << StateName(c.difference.state) << ','
                << SpellOutput::CsvField(FieldKeys(c.difference).join(u';')) << "\r\n";
        }
        return;
    }
    std::vector<QStringList> rows{{"State", "Name", "Differs in"}};
    // Counts are indexed by int(state), and the same casts read them back below, so each state
    // keeps its own slot.
    int counts[3] = {0, 0, 0};
    for (const Compared& c : compared) {
        // OneLine keeps a name on a single table row.
        rows.push_back({StateName(c.difference.state), ReadbackCommands::OneLine(c.name),
                        FieldKeys(c.difference).join(QStringLiteral(", "))});
        ++counts[int(c.difference.state)];
    }
    ReadbackCommands::WriteTable(out, rows);
    out << counts[int(SpellDifference::State::New)] << " new, "
        << counts[int(SpellDifference::State::Same)] << " the same, "
        << counts[int(SpellDifference::State::Different)] << " different\n";
}

}  // namespace

namespace DiffCommand {

int Diff(const LibrarySettings& settings, const QString& file, Format format, QTextStream& out,
         QTextStream& err) {
    ExchangeFile exchange;
    // A file whose name is not of an exchange type is refused with InvalidTypeMessage and status
    // 1, before the library is read.
    if (!exchange.Load(file)) {
        err << TerminalText::Escape(file) << ": " << ExchangeCommands::InvalidTypeMessage
            << Qt::endl;
        return 1;
    }
    // A read error stops the command before any comparison, so no partial diff is printed.
    if (exchange.error) {
        err << TerminalText::Escape(file) << ": " << TerminalText::Escape(exchange.error->Message())
            << Qt::endl;
        return 1;
    }
    // The spells move into Compare, which drops the nameless ones from its own copy.
    Write(Compare(settings, std::move(exchange.file.spells)), format, out);
    out.flush();
    return 0;
}

}  // namespace DiffCommand

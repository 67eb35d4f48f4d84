#include "cli/ExchangeCommands.h"

#include "app/Declarations.h"
#include "cli/ExchangeFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

using namespace Declarations;

namespace {

QJsonValue spellbookJson(FileKind kind) {
    if (kind != SpellbookFile) return QJsonValue::Null;
    QJsonArray perLevel;
    for (int i = 4; i < SpellbookFieldCount; ++i) perLevel.append(*SpellbookField(i));
    return QJsonObject{{"name", Spellbook_Name},
                       {"level", Spellbook_Level},
                       {"race", Spellbook_Race},
                       {"class", Spellbook_Class},
                       {"per_level", perLevel}};
}

QJsonObject spellJson(const TW_Spell& spell) {
    QJsonArray schools;
    if (const TW_List list = spell.Fetch_Spell_Schools_Collection()) {
        for (const QString& school : *list) schools.append(school);
    }
    return QJsonObject{{"name", spell.Fetch_Spell_Name()},
                       {"level", spell.Fetch_Spell_Level()},
                       {"frequency", spell.Fetch_Spell_Frequency()},
                       {"book_number", spell.Fetch_Spell_Book_Number()},
                       {"page_number", spell.Fetch_Spell_Page_Number()},
                       {"components", spell.Fetch_Spell_Components()},
                       {"range", spell.Fetch_Spell_Range()},
                       {"duration", spell.Fetch_Spell_Duration()},
                       {"area_of_effect", spell.Fetch_Spell_Area_of_Effect()},
                       {"casting_time", spell.Fetch_Spell_Casting_Time()},
                       {"casting_time_type", spell.Fetch_Spell_Casting_Time_Type()},
                       {"saving_throw", spell.Fetch_Spell_Saving_Throw()},
                       {"description", spell.Fetch_Spell_Description()},
                       {"author", spell.Fetch_Spell_Author()},
                       {"schools", schools}};
}

QString csvField(const QString& value) {
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u'\n') &&
        !value.contains(u'\r')) {
        return value;
    }
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

void writeCsv(QTextStream& out) {
    const QStringList header = {"name",
                                "level",
                                "frequency",
                                "book_number",
                                "page_number",
                                "components",
                                "range",
                                "duration",
                                "area_of_effect",
                                "casting_time",
                                "casting_time_type",
                                "saving_throw",
                                "description",
                                "author",
                                "schools"};
    out << header.join(u',') << "\r\n";
    for (const TW_SpellRef& spell : *Spell_Collection) {
        const QJsonObject o = spellJson(*spell);
        QStringList row;
        for (const QString& key : header) {
            if (key == u"schools") {
                QStringList schools;
                for (const QJsonValue& v : o.value(key).toArray()) schools.append(v.toString());
                row.append(csvField(schools.join(u';')));
            } else {
                row.append(csvField(o.value(key).toString()));
            }
        }
        out << row.join(u',') << "\r\n";
    }
}

}  // namespace

namespace ExchangeCommands {

int show(const QString& file, Format format, QTextStream& out, QTextStream& err) {
    ExchangeFile exchange;
    if (!exchange.load(file)) {
        err << InvalidTypeMessage << Qt::endl;
        return 2;
    }
    if (format == Format::Csv) {
        writeCsv(out);
        out.flush();
        if (exchange.error) {
            err << exchange.error->message() << Qt::endl;
            return 1;
        }
        return 0;
    }
    QJsonArray spells;
    for (const TW_SpellRef& spell : *Spell_Collection) spells.append(spellJson(*spell));
    QJsonValue error = QJsonValue::Null;
    if (exchange.error) {
        error = QJsonObject{{"number", exchange.error->Number()},
                            {"source", exchange.error->Source()},
                            {"description", exchange.error->Description()}};
    }
    const QJsonObject result{{"file_type", exchange.kind == SpellFile ? "spel" : "sbok"},
                             {"spellbook", spellbookJson(exchange.kind)},
                             {"spells", spells},
                             {"error", error}};
    out << QJsonDocument(result).toJson(QJsonDocument::Indented);
    out.flush();
    return exchange.error ? 1 : 0;
}

int check(const QStringList& files, QTextStream& out) {
    int status = 0;
    for (const QString& file : files) {
        ExchangeFile exchange;
        if (!exchange.load(file)) {
            out << file << ": " << InvalidTypeMessage << Qt::endl;
            status = 1;
            continue;
        }
        if (exchange.error) {
            out << file << ": " << exchange.error->message() << Qt::endl;
            status = 1;
            continue;
        }
        const auto count = Spell_Collection->size();
        out << file << ": " << count << " spells";
        if (exchange.kind == SpellbookFile) out << " (spellbook \"" << Spellbook_Name << "\")";
        out << Qt::endl;
    }
    return status;
}

}  // namespace ExchangeCommands

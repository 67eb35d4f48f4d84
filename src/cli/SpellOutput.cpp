// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SpellOutput.h"

#include <QJsonArray>

#include <array>

namespace {

// One row ties a key, the getter reached through a member-function pointer, and the field enum, so
// JSON, CSV and Key stay in agreement.
struct TextField {
    const char* key;
    QString (TW_Spell::*fetch)() const;
    TW_Spell::Field field;
};
// This order is the CSV column order, and Key looks fields up only here.
constexpr std::array<TextField, 14> TextFields = {{
    {"name", &TW_Spell::Fetch_Spell_Name, TW_Spell::Name},
    {"level", &TW_Spell::Fetch_Spell_Level, TW_Spell::Level},
    {"frequency", &TW_Spell::Fetch_Spell_Frequency, TW_Spell::Frequency},
    {"book_number", &TW_Spell::Fetch_Spell_Book_Number, TW_Spell::BookNumber},
    {"page_number", &TW_Spell::Fetch_Spell_Page_Number, TW_Spell::PageNumber},
    {"components", &TW_Spell::Fetch_Spell_Components, TW_Spell::Components},
    {"range", &TW_Spell::Fetch_Spell_Range, TW_Spell::Range},
    {"duration", &TW_Spell::Fetch_Spell_Duration, TW_Spell::Duration},
    {"area_of_effect", &TW_Spell::Fetch_Spell_Area_of_Effect, TW_Spell::AreaOfEffect},
    {"casting_time", &TW_Spell::Fetch_Spell_Casting_Time, TW_Spell::CastingTime},
    {"casting_time_type", &TW_Spell::Fetch_Spell_Casting_Time_Type, TW_Spell::CastingTimeType},
    {"saving_throw", &TW_Spell::Fetch_Spell_Saving_Throw, TW_Spell::SavingThrow},
    {"description", &TW_Spell::Fetch_Spell_Description, TW_Spell::Description},
    {"author", &TW_Spell::Fetch_Spell_Author, TW_Spell::Author},
}};

QStringList SchoolsOf(const TW_Spell& spell) {
    const TW_List list = spell.Fetch_Spell_Schools_Collection();
    // A null schools list counts as no schools, giving an empty array in JSON or an empty CSV
    // cell.
    return list ? *list : QStringList();
}

}  // namespace

namespace SpellOutput {

QJsonObject Json(const TW_Spell& spell) {
    QJsonObject object;
    for (const TextField& field : TextFields) {
        object.insert(QLatin1String(field.key), (spell.*field.fetch)());
    }
    // Schools come after the fourteen texts, just as in CsvHeader and CsvRow, so header and rows
    // stay aligned.
    object.insert(QLatin1String("schools"), QJsonArray::fromStringList(SchoolsOf(spell)));
    return object;
}

QStringList CsvHeader() {
    QStringList header;
    for (const TextField& field : TextFields) header.append(QLatin1String(field.key));
    header.append(QStringLiteral("schools"));
    return header;
}

QStringList CsvRow(const TW_Spell& spell) {
    QStringList row;
    for (const TextField& field : TextFields) row.append(CsvField((spell.*field.fetch)()));
    row.append(CsvField(SchoolsOf(spell).join(u';')));
    return row;
}

QString Key(TW_Spell::Field field) {
    for (const TextField& text : TextFields) {
        if (text.field == field) return QLatin1String(text.key);
    }
    // A field absent from the table has an empty key.
    return {};
}

QString CsvField(const QString& value) {
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u'\n') &&
        !value.contains(u'\r')) {
        return value;
    }
    QString quoted = value;
    // Quotes are doubled inside the surrounding quotes, so a value like: say "hi", then becomes
    // "say ""hi"", then".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

}  // namespace SpellOutput

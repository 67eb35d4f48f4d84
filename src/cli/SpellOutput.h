// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/TW_Spell.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// One spell as the command line prints it, the same for a file's spells
// (`show`) and the library's (`spells`): JSON keys, CSV columns and quoting.
namespace SpellOutput {

// The record's fourteen texts under their keys, then "schools" as an array.
QJsonObject Json(const TW_Spell& spell);

// The CSV columns: the JSON keys in the same order, schools joined with ";".
QStringList CsvHeader();
QStringList CsvRow(const TW_Spell& spell);

// The JSON key and CSV column of a field.
QString Key(TW_Spell::Field field);

// A CSV field, quoted when it holds a comma, a quote or a line break.
QString CsvField(const QString& value);

}  // namespace SpellOutput

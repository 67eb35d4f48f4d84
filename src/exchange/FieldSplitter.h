#pragma once

#include <QStringView>
#include <QVarLengthArray>

// Cuts a line at every non-overlapping occurrence of a two-character separator
// ("||" for fields, "~~" for schools), scanning from the left. k separators give
// k + 1 pieces; an empty text gives none.
using FieldList = QVarLengthArray<QStringView, 20>;
void SplitFields(QStringView text, char16_t separator, FieldList& out);

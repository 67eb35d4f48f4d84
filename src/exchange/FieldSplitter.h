// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <QVarLengthArray>

// Cuts a line at every non-overlapping occurrence of a doubled separator
// character ("||" for fields, "~~" for schools), scanning from the left.
// k separators give k + 1 pieces; an empty text gives none.
using FieldList = QVarLengthArray<QStringView, 20>;
using ByteFieldList = QVarLengthArray<QByteArrayView, 20>;
void SplitFields(QStringView text, char16_t separator, FieldList& out);
void SplitFields(QByteArrayView text, char separator, ByteFieldList& out);

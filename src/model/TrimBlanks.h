// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

// Leading and trailing space characters removed; tabs, line breaks and other
// blanks stay, as the exchange files and the library store them.
QString TrimBlanks(const QString& text);
// The same as a view into text, which must outlive it.
QStringView TrimBlanks(QStringView text);

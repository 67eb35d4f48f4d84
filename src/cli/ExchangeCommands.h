// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QTextStream;

// `show` and `check`: read exchange files without touching the library.
namespace ExchangeCommands {

inline const char* const InvalidTypeMessage =
    "A file of an invalid type was requested to be opened";

enum class Format { Json, Csv };
int Show(const QString& file, Format format, QTextStream& out, QTextStream& err);
int Check(const QStringList& files, QTextStream& out);

}  // namespace ExchangeCommands

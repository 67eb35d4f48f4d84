// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

// Text from exchange files and paths, made safe to print on a terminal: a file
// can hold escape sequences that would otherwise move the cursor, retitle the
// window or hide what follows. Control characters (C0, DEL and C1) become
// backslash escapes ("\r", "\n", "\t", "\x1b", "\u009b") and a backslash is
// doubled, so every printed text maps back to exactly one original.
namespace TerminalText {

QString Escape(QStringView text);

}  // namespace TerminalText

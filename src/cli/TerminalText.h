// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

// Text from exchange files, libraries and paths, made safe to print on a
// terminal: a file can hold escape sequences that would otherwise move the
// cursor, retitle the window or hide what follows, and bidi controls that
// show text in another order than it is stored. Control characters (C0, DEL
// and C1) become backslash escapes ("\r", "\n", "\t", "\x1b", "\u009b"), bidi
// controls their code ("\u202e"), and a backslash is doubled, so every
// printed value maps back to exactly one original.
namespace TerminalText {

QString Escape(QStringView text);

// The same for whole lines of output, which keep their line ends and their
// backslashes: what is left unescaped in a message when it reaches
// the terminal.
QString EscapeControls(QStringView text);

}  // namespace TerminalText

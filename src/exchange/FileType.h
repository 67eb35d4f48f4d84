// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The kinds of exchange file, as the window's File_Type holds them.
enum FileKind : int { NoFile = 0, SpellFile = 1, SpellbookFile = 2, InvalidFile = 3 };

// The kind named by a file title (a name without folder): the text after the
// last dot, trimmed, is "spel" or "sbok" in any letter case; a title without
// a dot is tested whole.
FileKind KindOfFileTitle(const QString& fileTitle);

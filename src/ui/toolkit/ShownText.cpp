// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/ShownText.h"

QString ShownText::Shortened(const QString& text) {
    if (!IsShortened(text)) return text;
    // A text of 65,600 characters keeps its first 65,536 and notes 64 more.
    return text.left(Limit) +
           QStringLiteral(" \u2026 (%1 more characters not shown)").arg(text.size() - Limit);
}

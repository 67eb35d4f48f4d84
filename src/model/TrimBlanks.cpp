// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/TrimBlanks.h"

// Only U+0020 is removed; an empty or all-space text gives an empty view, since begin reaches end
// in the first loop.
QStringView TrimBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ') ++begin;
    while (end > begin && text[end - 1] == u' ') --end;
    return text.sliced(begin, end - begin);
}

QString TrimBlanks(const QString& text) {
    const QStringView trimmed = TrimBlanks(QStringView(text));
    // When nothing was trimmed, the string passed in is returned as is instead of building one
    // from the view.
    if (trimmed.size() == text.size()) return text;
    return trimmed.toString();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TerminalText.h"

namespace {

// The embeddings, overrides and isolates, and the marks that steer them.
bool IsBidiControl(char16_t u) {
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E ||
           u == 0x200F || u == 0x061C;
}

// Appends the escape of u, when it needs one; false when it does not.
bool AppendEscape(QString& out, char16_t u) {
    if (u == u'\n') {
        out += QStringLiteral("\\n");
    } else if (u == u'\r') {
        out += QStringLiteral("\\r");
    } else if (u == u'\t') {
        out += QStringLiteral("\\t");
    } else if (u < 0x20 || u == 0x7F) {
        out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    } else if ((u >= 0x80 && u <= 0x9F) || IsBidiControl(u)) {
        out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
    } else {
        return false;
    }
    return true;
}

}  // namespace

namespace TerminalText {

QString Escape(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\') {
            out += QStringLiteral("\\\\");
        } else if (!AppendEscape(out, c.unicode())) {
            out += c;
        }
    }
    return out;
}

QString EscapeControls(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\n' || !AppendEscape(out, c.unicode())) out += c;
    }
    return out;
}

}  // namespace TerminalText

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/RichTextBox.h"

#include "ui/toolkit/ShownText.h"

RichTextBox::RichTextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

QString RichTextBox::Text() const {
    if (!m_whole.isNull()) return m_whole;
    QString text = toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

void RichTextBox::SetText(const QString& text) {
    // Qt's documents take a lone CR as a break too: give them one break per pair.
    m_whole = ShownText::IsShortened(text) ? text : QString();
    setReadOnly(!m_whole.isNull());
    QString plain = ShownText::Shortened(text);
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(plain);
}

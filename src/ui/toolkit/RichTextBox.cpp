#include "ui/toolkit/RichTextBox.h"

RichTextBox::RichTextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

QString RichTextBox::Text() const {
    QString text = toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

void RichTextBox::SetText(const QString& text) {
    // Qt's documents take a lone CR as a break too: give them one break per pair.
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(plain);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/TextBox.h"

#include "ui/toolkit/ShownText.h"
#include "ui/toolkit/TypingLimitValidator.h"

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {}

void TextBox::SetText(const QString& text) {
    const QString shown = ShownText::Shortened(text);
    m_whole = ShownText::IsShortened(text) ? text : QString();
    setReadOnly(!m_whole.isNull());
    // The box validates a set text too, and keeps refusing edits after one it found invalid.
    if (m_limit != nullptr) m_limit->Accept(shown);
    setText(shown);
    setCursorPosition(0);
}

int TextBox::TypingLimit() const { return m_limit != nullptr ? m_limit->Limit() : 0; }

void TextBox::SetTypingLimit(int characters) {
    // Not QLineEdit's maxLength: that one also cuts texts set by the program.
    delete m_limit;
    m_limit = characters > 0 ? new TypingLimitValidator(characters, *this) : nullptr;
    setValidator(m_limit);
}

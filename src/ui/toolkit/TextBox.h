// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

class TypingLimitValidator;

// A one-line text box. Its typing limit bounds what the user types; texts the
// program sets are read back whole. A text longer than ShownText::Limit is
// shown shortened, and the box is read-only until another text is set, so
// what it hands back is always the whole value.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);

    QString Text() const { return m_whole.isNull() ? text() : m_whole; }
    // Shows the text from its start, also when it is longer than the box.
    void SetText(const QString& text);

    // 0 for no limit.
    int TypingLimit() const;
    void SetTypingLimit(int characters);

private:
    TypingLimitValidator* m_limit = nullptr;
    QString m_whole;  // the text set, while the box shows it shortened; null otherwise
};

#pragma once

#include <QLineEdit>

class TypingLimitValidator;

// A one-line text box. Its typing limit bounds what the user types; texts the
// program sets are shown whole and read back whole.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);

    QString Text() const { return text(); }
    // Shows the text from its start, also when it is longer than the box.
    void SetText(const QString& text);

    // 0 for no limit.
    int TypingLimit() const;
    void SetTypingLimit(int characters);

private:
    TypingLimitValidator* m_limit = nullptr;
};

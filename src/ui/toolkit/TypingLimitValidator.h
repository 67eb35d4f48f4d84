// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QValidator>

class QLineEdit;

// Bounds what the user types into a line edit, and only that: a text put in by
// the program may be longer and stays whole, and the user may still shorten it
// or edit it without making it longer.
class TypingLimitValidator : public QValidator {
    Q_OBJECT
public:
    TypingLimitValidator(int limit, QLineEdit& edit);

    int Limit() const { return m_limit; }
    State validate(QString& input, int& pos) const override;
    // For a text the program is about to set: it counts as accepted, whatever its length.
    void Accept(const QString& text) { m_accepted = text.size(); }

private:
    int m_limit;
    // Length of the text the box last accepted; the box already holds the
    // proposed text while it asks, so it cannot say.
    qsizetype m_accepted;
};

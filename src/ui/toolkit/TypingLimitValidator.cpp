#include "ui/toolkit/TypingLimitValidator.h"

#include <QLineEdit>

TypingLimitValidator::TypingLimitValidator(int limit, QLineEdit& edit)
    : QValidator(&edit), m_limit(limit), m_accepted(edit.text().size()) {
    connect(&edit, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_accepted = text.size(); });
}

QValidator::State TypingLimitValidator::validate(QString& input, int& /*pos*/) const {
    if (input.size() <= m_limit || input.size() <= m_accepted) return Acceptable;
    return Invalid;
}

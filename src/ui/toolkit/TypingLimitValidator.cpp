// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/TypingLimitValidator.h"

#include <QLineEdit>

#include <algorithm>

TypingLimitValidator::TypingLimitValidator(int limit, QLineEdit& edit)
    : QValidator(&edit), m_limit(limit), m_accepted(edit.text().size()) {
    connect(&edit, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_accepted = text.size(); });
}

QValidator::State TypingLimitValidator::validate(QString& input, int& pos) const {
    const qsizetype allowed = std::max<qsizetype>(m_limit, m_accepted);
    if (input.size() <= allowed) return Acceptable;
    // What was just typed or pasted ends at the cursor: keep the part of it that fits.
    const qsizetype excess = input.size() - allowed;
    if (pos < excess) return Invalid;
    input.remove(pos - excess, excess);
    pos -= static_cast<int>(excess);
    return Acceptable;
}

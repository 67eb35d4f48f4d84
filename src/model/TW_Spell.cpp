#include "TW_Spell.h"

QString TW_Spell::text(std::size_t field) const {
    const qsizetype from = begin(field);
    return m_text.sliced(from, m_end[field] - from);
}

void TW_Spell::setText(std::size_t field, const QString& value) {
    const qsizetype from = begin(field);
    const qsizetype oldLength = m_end[field] - from;
    const auto delta = static_cast<std::uint32_t>(value.size() - oldLength);
    if (from == m_text.size()) {
        m_text.append(value);  // the reader's path: every later field is still empty
    } else {
        m_text.replace(from, oldLength, value);
    }
    for (std::size_t i = field; i < FieldCount; ++i) m_end[i] += delta;  // wraps for shrinking
}

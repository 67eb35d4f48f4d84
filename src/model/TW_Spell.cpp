#include "TW_Spell.h"

#include "model/Windows1252.h"

QString TW_Spell::text(std::size_t field) const {
    const qsizetype from = begin(field);
    return QString::fromUtf8(m_text.constData() + from, m_end[field] - from);
}

void TW_Spell::setText(std::size_t field, QStringView value) {
    const QByteArray utf8 = value.toUtf8();
    setUtf8(field, utf8.constData(), utf8.size());
}

void TW_Spell::setUtf8(std::size_t field, const char* bytes, qsizetype size) {
    const qsizetype from = begin(field);
    const qsizetype oldSize = m_end[field] - from;
    const auto delta = static_cast<std::uint32_t>(size - oldSize);
    if (from == m_text.size()) {
        m_text.append(bytes, size);  // every later field is still empty
    } else {
        m_text.replace(from, oldSize, QByteArrayView(bytes, size));
    }
    for (std::size_t i = field; i < FieldCount; ++i) m_end[i] += delta;  // wraps when shrinking
}

void TW_Spell::appendWindows1252(std::size_t field, const char* bytes, qsizetype size) {
    if (begin(field) != m_text.size() || fieldSize(field) != 0) {
        const QString decoded = Windows1252::Decode(bytes, size);
        setText(field, decoded);
        return;
    }
    const qsizetype before = m_text.size();
    Windows1252::AppendAsUtf8(m_text, bytes, size);
    const auto delta = static_cast<std::uint32_t>(m_text.size() - before);
    for (std::size_t i = field; i < FieldCount; ++i) m_end[i] += delta;
}

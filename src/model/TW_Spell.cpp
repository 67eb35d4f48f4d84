#include "TW_Spell.h"

#include "model/Windows1252.h"

#include <cstring>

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

void TW_Spell::assignWindows1252(const std::array<QByteArrayView, 14>& fields) {
    static_assert(FieldCount == 14);
    std::array<bool, FieldCount> ascii{};
    qsizetype total = 0;
    for (std::size_t i = 0; i < FieldCount; ++i) {
        const QByteArrayView field = fields[i];
        ascii[i] = Windows1252::IsAscii(field.data(), field.size());
        total += ascii[i] ? field.size() : Windows1252::Utf8Size(field.data(), field.size());
    }
    m_text = QByteArray(total, Qt::Uninitialized);
    char* const start = m_text.data();
    char* out = start;
    for (std::size_t i = 0; i < FieldCount; ++i) {
        const QByteArrayView field = fields[i];
        if (ascii[i]) {
            if (!field.isEmpty()) std::memcpy(out, field.data(), static_cast<size_t>(field.size()));
            out += field.size();
        } else {
            out = Windows1252::WriteUtf8(out, field.data(), field.size());
        }
        m_end[i] = static_cast<std::uint32_t>(out - start);
    }
}

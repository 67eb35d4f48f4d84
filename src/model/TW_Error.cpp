// SPDX-License-Identifier: GPL-3.0-or-later
#include "TW_Error.h"

// m_what is declared last, so Message here reads a source and description already set; what() then
// returns text fixed at construction.
TW_Error::TW_Error(std::int32_t number, QString source, QString description, Scale scale)
    : m_number(number),
      m_scale(scale),
      m_source(std::move(source)),
      m_description(std::move(description)),
      m_what(Message().toStdString()) {}

TW_Error::TW_Error(Refusal refusal, std::int32_t number, QString source, QString description)
    : TW_Error(number, std::move(source), std::move(description)) {
    m_refusal = refusal;
}

TW_Error TW_Error::WithDescription(QString description) const {
    // The scale passes through the constructor and the refusal is copied after it, so both
    // survive.
    TW_Error error(m_number, m_source, std::move(description), m_scale);
    error.m_refusal = m_refusal;
    return error;
}

QString TW_Error::Message() const {
    return m_source.isEmpty() ? m_description : m_source + QStringLiteral(": ") + m_description;
}

TW_Error OutOfRangeError(std::int32_t number, const QString& detail) {
    QString description = number == TW_Error::Overflow ? QStringLiteral("Overflow")
                                                       : QStringLiteral("Subscript out of range");
    // Overflow with detail "x" gives "Overflow: x"; the source is empty, so Message is that text
    // alone.
    if (!detail.isEmpty()) description += QStringLiteral(": ") + detail;
    return TW_Error(number, QString(), description);
}

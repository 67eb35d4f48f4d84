// SPDX-License-Identifier: GPL-3.0-or-later
#include "TW_Error.h"

TW_Error::TW_Error(std::int32_t number, QString source, QString description)
    : m_number(number),
      m_source(std::move(source)),
      m_description(std::move(description)),
      m_what(Message().toStdString()) {}

QString TW_Error::Message() const {
    return m_source.isEmpty() ? m_description : m_source + QStringLiteral(": ") + m_description;
}

TW_Error OutOfRangeError(std::int32_t number, const QString& detail) {
    QString description = number == TW_Error::Overflow ? QStringLiteral("Overflow")
                                                       : QStringLiteral("Subscript out of range");
    if (!detail.isEmpty()) description += QStringLiteral(": ") + detail;
    return TW_Error(number, QString(), description);
}

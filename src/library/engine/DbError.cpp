// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/DbError.h"

namespace {

// A damaged file, which the engine finds only where it reads it, is named as
// the library, so the user knows it is the file and not the import.
std::string Described(int code, const QString& message) {
    if (code == DbError::Corrupt || code == DbError::NotADatabase) {
        return QStringLiteral("The spell library is damaged (%1).").arg(message).toStdString();
    }
    return message.toStdString();
}

}  // namespace

DbError::DbError(int code, QString message, bool retry)
    : m_code(code),
      m_message(std::move(message)),
      m_retry(retry),
      m_what(Described(m_code, m_message)) {}

DbError::DbError(Telling telling, int code, std::int32_t programNumber, QString message)
    : m_telling(telling),
      m_code(code),
      m_programNumber(programNumber),
      m_message(std::move(message)),
      m_retry(false),
      m_what(m_message.toStdString()) {}

DbError DbError::Told(int code, QString description) {
    return DbError(Telling::Told, code, 0, std::move(description));
}

DbError DbError::Retold(QString description) const {
    return IsTold() ? *this : Told(m_code, std::move(description));
}

DbError DbError::Refused(std::int32_t programNumber, QString description) {
    return DbError(Telling::Refused, Failed, programNumber, std::move(description));
}

std::optional<TW_Error> DbError::AsTold() const {
    if (m_telling == Telling::Engine) return std::nullopt;
    // The name the library's operations have always reported these under.
    const QString source = QStringLiteral("TW_Library");
    if (m_telling == Telling::Refused) return TW_Error(m_programNumber, source, m_message);
    return TW_Error(m_code, source, m_message, TW_Error::Scale::Engine);
}

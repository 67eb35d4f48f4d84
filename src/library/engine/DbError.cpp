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

#include "library/DbError.h"

#include <sqlcipher/sqlite3.h>

namespace {

// A damaged file, which the engine finds only where it reads it, is named as
// the library, so the user knows it is the file and not the import.
std::string described(int code, const QString& message) {
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) {
        return QStringLiteral("The spell library is damaged (%1).").arg(message).toStdString();
    }
    return message.toStdString();
}

}  // namespace

DbError::DbError(int code, QString message)
    : m_code(code), m_message(std::move(message)), m_what(described(m_code, m_message)) {}

#pragma once

#include <QString>

#include <exception>
#include <string>

// A failure reported by the database engine: its result code and its message.
// Messages come from the engine and from this layer, never from the key.
class DbError : public std::exception {
public:
    DbError(int code, QString message);

    int Code() const noexcept { return m_code; }
    const QString& Message() const noexcept { return m_message; }
    // The message as the user is shown it (UTF-8).
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int m_code;
    QString m_message;
    std::string m_what;
};

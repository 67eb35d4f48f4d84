// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <exception>
#include <string>

// The program's one failure type: a number, the operation that raised it and a
// human-readable description, as the automation clients and message boxes expect.
class TW_Error : public std::exception {
public:
    // 0x80040001: the automation error base plus one, as a signed 32-bit value.
    static constexpr std::int32_t ObjectError = static_cast<std::int32_t>(0x80040001u);
    // Platform-style failures raised inside operations before they are converted.
    static constexpr std::int32_t InputPastEndOfFile = 62;
    static constexpr std::int32_t TypeMismatch = 13;
    static constexpr std::int32_t SubscriptOutOfRange = 9;
    static constexpr std::int32_t Overflow = 6;
    static constexpr std::int32_t OutOfStringSpace = 14;
    static constexpr std::int32_t FileNotFound = 53;
    static constexpr std::int32_t PermissionDenied = 70;
    static constexpr std::int32_t PathFileAccess = 75;
    static constexpr std::int32_t NoCurrentRecord = 3021;
    static constexpr std::int32_t ObjectNotSet = 91;
    static constexpr std::int32_t InvalidPropertyValue = 380;
    static constexpr std::int32_t CancelError = 32755;

    // Whose count the number is on. A database engine's code kept as the
    // number (a script relies on it) can equal one of the program's: an
    // engine's 13 is a full database, the program's a type mismatch.
    enum class Scale { Program, Engine };
    // A refusal a caller answers in its own way, told by kind and never by
    // the words or the source.
    enum class Refusal {
        None,
        // The exchange writer meets a text it could only write changed.
        LossyText,
        // A copy meets a target library that holds spells or spellbooks.
        TargetNotEmpty,
        // An import met damage in the library's stored pages: nothing of it
        // was kept, and the library needs checking before anything more.
        Damaged,
    };

    TW_Error(std::int32_t number, QString source, QString description,
             Scale scale = Scale::Program);
    // A refusal of the given kind, counted on the program's scale.
    TW_Error(Refusal refusal, std::int32_t number, QString source, QString description);

    std::int32_t Number() const noexcept { return m_number; }
    Scale NumberScale() const noexcept { return m_scale; }
    // Whether this is the program's failure of that number; an engine code of
    // the same value is not.
    bool Is(std::int32_t programNumber) const noexcept {
        return m_scale == Scale::Program && m_number == programNumber;
    }
    Refusal Refused() const noexcept { return m_refusal; }
    const QString& Source() const noexcept { return m_source; }
    const QString& Description() const noexcept { return m_description; }

    // The same failure, its number, source and kind kept, in other words.
    TW_Error WithDescription(QString description) const;

    // "Source: Description", the form used on stderr and in D-Bus replies.
    QString Message() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::int32_t m_number;
    Scale m_scale = Scale::Program;
    Refusal m_refusal = Refusal::None;
    QString m_source;
    QString m_description;
    std::string m_what;
};

// The error for a value outside what the operation can hold: "Subscript out
// of range" for a missing index or field, "Overflow" for a number too large,
// followed by the detail when the caller can name what was asked.
TW_Error OutOfRangeError(std::int32_t number, const QString& detail = QString());

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

// Decodes short Windows-1252 texts that repeat across a file (schools, levels,
// casters) once, and hands out shared copies of the same QString afterwards.
// A large file then costs one string per distinct school rather than per use.
class TextInterner {
public:
    TextInterner();
    QString Intern(QByteArrayView bytes);

private:
    struct Slot {
        QByteArray key;
        QString text;
        bool used = false;
    };
    static constexpr std::size_t SlotCount = 4096;            // a power of two
    static constexpr std::size_t MaxEntries = SlotCount / 2;  // keeps probes short
    static constexpr qsizetype MaxLength = 64;

    std::vector<Slot> m_slots;
    std::size_t m_entries = 0;
};

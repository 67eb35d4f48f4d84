// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>

// The Windows-1252 code page of exchange files. The five bytes it leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the characters of the same number.
namespace Windows1252 {

QString Decode(const char* bytes, qsizetype size);
inline bool IsAscii(const char* bytes, qsizetype size) {
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if (word & 0x8080808080808080ull) return false;
    }
    for (; i < size; ++i) {
        if (static_cast<unsigned char>(bytes[i]) & 0x80) return false;
    }
    return true;
}
// The UTF-8 length of the bytes, and writing them as UTF-8 (returns the end).
qsizetype Utf8Size(const char* bytes, qsizetype size);
char* WriteUtf8(char* out, const char* bytes, qsizetype size);

}  // namespace Windows1252

// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Windows1252.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Characters for the bytes 0x80 through 0x9F, in byte order, read at the byte minus 0x80.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// (c & 0xE0) == 0x80 holds for 0x80 through 0x9F only; any other byte is its own code point. For
// example, 0xE9 & 0xE0 is 0xE0, so 0xE9 gives U+00E9.
inline char16_t ToUnicode(unsigned char c) {
    return (c & 0xE0) == 0x80 ? HighControls[c - 0x80] : char16_t(c);
}

}  // namespace

namespace Windows1252 {

QString Decode(const char* bytes, qsizetype size) {
    // Past the ASCII shortcut, each byte becomes exactly one UTF-16 unit, so the result is sized
    // to size units up front.
    if (IsAscii(bytes, size)) return QString::fromLatin1(bytes, size);
    QString text(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    for (qsizetype i = 0; i < size; ++i) out[i] = ToUnicode(in[i]);
    return text;
}

// Each byte's character is below 0x10000, so it takes 1, 2 or 3 UTF-8 bytes. For example, 0xE9
// gives U+00E9, which is at least 0x80 and below 0x800, so it counts 2.
qsizetype Utf8Size(const char* bytes, qsizetype size) {
    qsizetype needed = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = ToUnicode(static_cast<unsigned char>(bytes[i]));
        needed += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    }
    return needed;
}

// target needs room for Utf8Size(bytes, size) bytes; the branches below count exactly as Utf8Size
// does, and the return is one past the last byte written.
char* WriteUtf8(char* target, const char* bytes, qsizetype size) {
    auto* out = reinterpret_cast<unsigned char*>(target);
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = ToUnicode(static_cast<unsigned char>(bytes[i]));
        if (c < 0x80) {
            *out++ = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            *out++ = static_cast<unsigned char>(0xE0 | (c >> 12));
            *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
    }
    return reinterpret_cast<char*>(out);
}

}  // namespace Windows1252

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/CaseBlindCollation.h"

#include <QChar>
#include <QList>

#include <algorithm>
#include <numeric>

namespace {

// Each character's place in the order. An ASCII letter never equals a letter
// outside ASCII (the Kelvin sign is not "k"), so a stored index with the
// engine's ASCII-only NOCASE finds every candidate by the leading ASCII part.
char32_t Weight(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    const char32_t folded = QChar::toCaseFolded(c);
    return folded < 0x80 ? c : folded;
}

// The next code point of UTF-8 text; a malformed byte stands for itself, above
// every character, so any bytes still compare consistently.
char32_t Next(const unsigned char*& p, const unsigned char* end) {
    const unsigned char lead = *p++;
    if (lead < 0x80) return lead;
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0 || end - p < extra) return 0x110000u + lead;
    char32_t c = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0x110000u + lead;
        c = (c << 6) | (p[i] & 0x3F);
    }
    p += extra;
    return c;
}

int Sign(long long value) { return (value > 0) - (value < 0); }

// The weights of a text's characters: comparing them in turn is comparing the
// texts.
std::u32string Weights(QStringView text) {
    std::u32string result;
    result.reserve(static_cast<std::size_t>(text.size()));
    for (const char32_t c : text.toUcs4()) result.push_back(Weight(c));
    return result;
}

}  // namespace

void CaseBlindCollation::StableSort(const std::vector<QString>& keys,
                                    std::vector<std::size_t>& order) {
    std::vector<std::u32string> weighed;
    weighed.reserve(keys.size());
    for (const QString& key : keys) weighed.push_back(Weights(key));
    order.resize(keys.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&weighed](std::size_t a, std::size_t b) { return weighed[a] < weighed[b]; });
}

int CaseBlindCollation::Compare(QStringView a, QStringView b) {
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    return CompareUtf8(x.constData(), int(x.size()), y.constData(), int(y.size()));
}

int CaseBlindCollation::CompareUtf8(const char* a, int aSize, const char* b, int bSize) {
    auto p = reinterpret_cast<const unsigned char*>(a);
    auto q = reinterpret_cast<const unsigned char*>(b);
    const unsigned char* const pEnd = p + aSize;
    const unsigned char* const qEnd = q + bSize;
    while (p < pEnd && q < qEnd) {
        const char32_t x = Weight(Next(p, pEnd));
        const char32_t y = Weight(Next(q, qEnd));
        if (x != y) return x < y ? -1 : 1;
    }
    return Sign((pEnd - p) - static_cast<long long>(qEnd - q));
}

std::u32string CaseBlindCollation::Key(QStringView text) {
    // Decoded as CompareUtf8 decodes, so that malformed text keys as it compares.
    const QByteArray bytes = text.toUtf8();
    auto p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const unsigned char* const end = p + bytes.size();
    std::u32string key;
    key.reserve(static_cast<std::size_t>(bytes.size()));
    while (p < end) key.push_back(Weight(Next(p, end)));
    return key;
}

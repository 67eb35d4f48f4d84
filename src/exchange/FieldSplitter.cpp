// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/FieldSplitter.h"

#include <cstring>

namespace {

// Scans from the left and takes a matched pair whole. "a|||b" gives "a" and "|b", and "a||" gives
// "a" and an empty last piece.
template <typename View, typename Char, typename List>
void Split(View text, Char separator, List& out) {
    out.clear();
    if (text.isEmpty()) return;
    const auto* data = text.data();
    const qsizetype size = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    // Stopping one short keeps data[i + 1] in range; a separator as the final character cannot
    // start a pair.
    while (i + 1 < size) {
        if (data[i] == separator && data[i + 1] == separator) {
            out.append(text.sliced(start, i - start));
            i += 2;
            start = i;
        } else {
            ++i;
        }
    }
    out.append(text.sliced(start));
}

}  // namespace

void SplitFields(QStringView text, char16_t separator, FieldList& out) {
    Split(text, QChar(separator), out);
}

void SplitFields(QByteArrayView text, char separator, ByteFieldList& out) {
    // memchr finds candidates far faster than a byte loop on long lines.
    out.clear();
    if (text.isEmpty()) return;
    const char* const data = text.data();
    const char* const end = data + text.size();
    const char* start = data;
    const char* p = data;
    while (p + 1 < end) {
        const auto* hit =
            static_cast<const char*>(std::memchr(p, separator, static_cast<size_t>(end - 1 - p)));
        if (hit == nullptr) break;
        if (hit[1] == separator) {
            out.append(QByteArrayView(start, hit - start));
            p = hit + 2;
            start = p;
        } else {
            // After a lone separator the search resumes at the next byte, which may itself start a
            // pair.
            p = hit + 1;
        }
    }
    out.append(QByteArrayView(start, end - start));
}

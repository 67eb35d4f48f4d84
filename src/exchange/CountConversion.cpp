// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/CountConversion.h"

#include "model/TW_Error.h"

#include <QString>

namespace {

// Only ASCII 0 to 9; other scripts' digits are refused.
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

[[noreturn]] void TypeMismatch(QStringView text) {
    throw TW_Error(TW_Error::TypeMismatch, QString(),
                   QStringLiteral("Type mismatch: the spell count \"%1\" is not a number")
                       .arg(text.left(40).toString()));
}

}  // namespace

std::int32_t ConvertCount(QStringView text) {
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && text[i] == u' ') ++i;
    while (end > i && text[end - 1] == u' ') --end;

    bool negative = false;
    // A sign on its own is refused later, as no digit follows it.
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Whole part, kept exact up to a bound well past the 32-bit range.
    constexpr std::int64_t Cap = std::int64_t(1) << 40;
    std::int64_t whole = 0;
    bool anyDigit = false;
    while (i < end && IsDigit(text[i])) {
        anyDigit = true;
        whole = whole * 10 + (text[i].unicode() - u'0');
        // Capping at 2^40 keeps a long run of digits from overflowing 64 bits, yet stays past the
        // 32-bit range, so "99999999999999999999" still ends as Overflow.
        if (whole > Cap) whole = Cap;
        ++i;
    }
    // Fractional part: only how it compares with one half matters.
    int half = -1;  // -1 below a half, 0 exactly a half, 1 above
    if (i < end && text[i] == u'.') {
        ++i;
        bool first = true;
        bool restNonZero = false;
        int firstDigit = 0;
        while (i < end && IsDigit(text[i])) {
            anyDigit = true;
            const int d = text[i].unicode() - u'0';
            if (first) {
                firstDigit = d;
                first = false;
            } else if (d != 0) {
                restNonZero = true;
            }
            ++i;
        }
        // The first fraction digit decides unless it is 5; then any later non-zero digit makes it
        // above a half: ".49" is below, ".5" and ".50" exactly a half, ".51" above. "5." has no
        // fraction digits and stays below.
        if (!first)
            half = firstDigit > 5 || (firstDigit == 5 && restNonZero) ? 1
                   : firstDigit == 5                                  ? 0
                                                                      : -1;
    }
    // Refuses text with no digit at all ("", "+", ".") and anything left over ("12a", "1e3", "1
    // 2").
    if (!anyDigit || i != end) TypeMismatch(text);

    // Ties go to the even neighbour, worked on the magnitude before the sign: "2.5" gives 2, "3.5"
    // gives 4, "-2.5" gives -2, ".5" gives 0.
    if (half > 0 || (half == 0 && (whole % 2) == 1)) ++whole;
    const std::int64_t value = negative ? -whole : whole;
    // The range is checked after the sign: "-2147483648" fits, while "2147483648" raises Overflow.
    if (value < INT32_MIN || value > INT32_MAX) {
        throw OutOfRangeError(
            TW_Error::Overflow,
            QStringLiteral("the spell count \"%1\" is out of range").arg(text.left(40).toString()));
    }
    return static_cast<std::int32_t>(value);
}

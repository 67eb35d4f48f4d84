// SPDX-License-Identifier: GPL-3.0-or-later
// The spell count conversion: any text converts or raises a type mismatch or an
// overflow, and a converted value re-reads as itself.
#include "exchange/CountConversion.h"
#include "model/TW_Error.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const std::int32_t value = ConvertCount(text);
        if (ConvertCount(QString::number(value)) != value) std::abort();
    } catch (const TW_Error& e) {
        if (e.Number() != TW_Error::TypeMismatch && e.Number() != TW_Error::Overflow) std::abort();
    }
    return 0;
}

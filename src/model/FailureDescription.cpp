// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/FailureDescription.h"

#include "model/TW_Error.h"

#include <new>

QString FailureDescription(const std::exception& failure) {
    if (const auto* error = dynamic_cast<const TW_Error*>(&failure)) return error->Description();
    // Checked before what(), whose text for std::bad_alloc is implementation-defined, so every
    // platform shows the same fixed words.
    if (dynamic_cast<const std::bad_alloc*>(&failure)) return QStringLiteral("Out of memory");
    return QString::fromUtf8(failure.what());
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

#include <cstdint>

// Converts the spell count of an exchange file's line 2 to a signed 32-bit number:
// spaces around it are ignored; an optional sign, digits and an optional
// fractional part, rounded half to even. Throws TW_Error "Type mismatch" for
// anything else and "Overflow" outside the 32-bit range.
std::int32_t ConvertCount(QStringView text);

// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SpellbookHeader.h"

#include "model/TrimBlanks.h"

#include <algorithm>

SpellbookHeader::SpellbookHeader(const QStringList& values) {
    // Values past the thirteenth are ignored; fields past the list's end keep their null string.
    const auto given = std::min<qsizetype>(values.size(), FieldCount);
    for (qsizetype i = 0; i < given; ++i) m_fields[static_cast<std::size_t>(i)] = values[i];
}

SpellbookHeader SpellbookHeader::Trimmed() const {
    SpellbookHeader trimmed;
    // A new header is returned; this one is left unchanged.
    for (std::size_t i = 0; i < m_fields.size(); ++i) trimmed.m_fields[i] = TrimBlanks(m_fields[i]);
    return trimmed;
}

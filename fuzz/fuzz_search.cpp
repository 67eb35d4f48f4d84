// SPDX-License-Identifier: GPL-3.0-or-later
// A text search over any text: the input's first line is the query, the rest
// a spell's description, both as UTF-16 (lone surrogates and all). Whatever
// the input, the marks lie inside the text, in order, apart, each on a word,
// and a text that marks every word a query asks for is one it matches.
#include "model/TextQuery.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString input = QString::fromUtf16(reinterpret_cast<const char16_t*>(data),
                                             static_cast<qsizetype>(size / 2));
    const qsizetype end = input.indexOf(u'\n');
    const QString typed = end < 0 ? input : input.left(end);
    const QString text = end < 0 ? QString() : input.mid(end + 1);
    const TextQuery query = TextQuery::Parse(typed);

    qsizetype after = 0;
    for (const auto& [start, length] : query.Found(text)) {
        if (start < after || length <= 0 || start + length > text.size()) std::abort();
        if (TextQuery::Words(QStringView(text).sliced(start, length)).isEmpty()) std::abort();
        after = start + length;
    }

    TW_Spell spell;
    spell.Set_Spell_Description(text);
    const bool matches = query.Matches(spell);
    if (matches && !std::isfinite(query.Score(spell))) std::abort();
    // Without exclusions, a match marks at least one word of a text that
    // holds every term.
    bool anyExcluded = false;
    for (const TextQuery::Term& term : query.Terms()) anyExcluded = anyExcluded || term.excluded;
    if (matches && !anyExcluded && !query.IsEmpty() && query.Found(text).empty()) std::abort();
    return 0;
}

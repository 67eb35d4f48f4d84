// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/TextQuery.h"

#include "model/SearchFold.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// A word is a run of letters and digits; the marks beyond the basic plane,
// which the fold keeps, stay inside the word they follow.
bool InWord(char32_t c) { return QChar::isLetterOrNumber(c) || SearchFold::IsMark(c); }

// The code point at i of text, and how many UTF-16 units it takes.
std::pair<char32_t, qsizetype> CodePointAt(QStringView text, qsizetype i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        return {QChar::surrogateToUcs4(c, text[i + 1]), 2};
    }
    return {c.unicode(), 1};
}

// The words of a folded text, each with where it starts and ends in it.
struct WordSpan {
    qsizetype start;
    qsizetype end;
};

std::vector<WordSpan> WordSpans(QStringView folded) {
    std::vector<WordSpan> spans;
    qsizetype start = -1;
    for (qsizetype i = 0; i < folded.size();) {
        const auto [code, width] = CodePointAt(folded, i);
        if (InWord(code)) {
            if (start < 0) start = i;
        } else if (start >= 0) {
            spans.push_back({start, i});
            start = -1;
        }
        i += width;
    }
    if (start >= 0) spans.push_back({start, folded.size()});
    return spans;
}

QStringList FoldedWords(QStringView folded) {
    QStringList words;
    for (const WordSpan& span : WordSpans(folded)) {
        words.append(folded.sliced(span.start, span.end - span.start).toString());
    }
    return words;
}

bool WordTakes(QStringView word, const QString& wanted, bool prefix) {
    return prefix ? word.startsWith(wanted) : word == wanted;
}

// Where the term's words occur one after the other in words: the index of
// each occurrence's first word.
template <typename Words, typename WordOf>
std::vector<qsizetype> Occurrences(const Words& words, const TextQuery::Term& term, WordOf wordOf) {
    std::vector<qsizetype> found;
    const qsizetype wanted = term.words.size();
    const qsizetype count = qsizetype(words.size());
    for (qsizetype i = 0; i + wanted <= count; ++i) {
        bool all = true;
        for (qsizetype j = 0; j < wanted && all; ++j) {
            all = WordTakes(wordOf(words[i + j]), term.words[j], term.prefix && j == wanted - 1);
        }
        if (all) found.push_back(i);
    }
    return found;
}

constexpr std::array<TW_Spell::Field, 8> Searched = {
    TW_Spell::Name,     TW_Spell::Description,  TW_Spell::Components,  TW_Spell::Range,
    TW_Spell::Duration, TW_Spell::AreaOfEffect, TW_Spell::SavingThrow, TW_Spell::Author,
};

// A searched field folded, and where its words are: folded once for every
// term, its words never copied out.
struct FieldWords {
    QString folded;
    std::vector<WordSpan> words;

    QStringView Word(const WordSpan& span) const {
        return QStringView(folded).sliced(span.start, span.end - span.start);
    }
    std::size_t Count(const TextQuery::Term& term) const {
        return Occurrences(words, term, [this](const WordSpan& span) { return Word(span); }).size();
    }
};

using SpellWords = std::array<FieldWords, Searched.size()>;

SpellWords WordsOf(const TW_Spell& spell) {
    SpellWords fields;
    for (std::size_t i = 0; i < Searched.size(); ++i) {
        fields[i].folded = SearchFold::Folded(spell.FieldText(Searched[i]));
        fields[i].words = WordSpans(fields[i].folded);
    }
    return fields;
}

bool InAnyField(const SpellWords& fields, const TextQuery::Term& term) {
    return std::any_of(fields.begin(), fields.end(),
                       [&term](const FieldWords& field) { return field.Count(term) > 0; });
}

}  // namespace

TextQuery TextQuery::Parse(QStringView query) {
    TextQuery parsed;
    parsed.m_text = query.toString();
    qsizetype i = 0;
    const qsizetype size = query.size();
    while (i < size) {
        if (query[i].isSpace()) {
            ++i;
            continue;
        }
        Term term;
        // Only a '-' that starts a term and is followed by one excludes it.
        if (query[i] == u'-' && i + 1 < size && !query[i + 1].isSpace()) {
            term.excluded = true;
            ++i;
        }
        QStringView body;
        if (query[i] == u'"') {
            const qsizetype close = query.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? size : close;
            body = query.sliced(i + 1, end - i - 1).trimmed();
            i = close < 0 ? size : close + 1;
        } else {
            qsizetype end = i;
            while (end < size && !query[end].isSpace()) ++end;
            body = query.sliced(i, end - i);
            i = end;
        }
        if (body.endsWith(u'*')) {
            term.prefix = true;
            while (body.endsWith(u'*')) body.chop(1);
            // "fire *" asks for no prefix of its own.
            if (body.isEmpty() || !InWord(CodePointAt(body, body.size() - 1).first)) {
                term.prefix = false;
            }
        }
        term.words = Words(body);
        if (!term.words.isEmpty()) parsed.m_terms.push_back(std::move(term));
    }
    return parsed;
}

namespace {

bool AllTermsHold(const std::vector<TextQuery::Term>& terms, const SpellWords& fields) {
    return std::all_of(terms.begin(), terms.end(), [&fields](const TextQuery::Term& term) {
        return InAnyField(fields, term) != term.excluded;
    });
}

double Weighed(const std::vector<TextQuery::Term>& terms, const SpellWords& fields) {
    int inName = 0;
    double weight = 0;
    for (const TextQuery::Term& term : terms) {
        if (term.excluded) continue;
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const std::size_t found = fields[f].Count(term);
            if (found == 0) continue;
            if (f == 0) ++inName;
            // Occurrences count for less in a long text than in a short one.
            weight += double(found) / std::sqrt(double(fields[f].words.size()));
        }
    }
    // A term in the name outranks any amount of text; the weight stays
    // below one step of that.
    return inName + weight / (weight + 1.0);
}

}  // namespace

bool TextQuery::Matches(const TW_Spell& spell) const {
    if (m_terms.empty()) return true;
    return AllTermsHold(m_terms, WordsOf(spell));
}

double TextQuery::Score(const TW_Spell& spell) const { return Weighed(m_terms, WordsOf(spell)); }

void TextQuery::Select(TW_SpellCollection& spells) const {
    if (m_terms.empty()) return;
    std::vector<std::pair<double, TW_SpellRef>> scored;
    for (TW_SpellRef& spell : spells) {
        const SpellWords fields = WordsOf(*spell);
        if (AllTermsHold(m_terms, fields))
            scored.emplace_back(Weighed(m_terms, fields), std::move(spell));
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    spells.clear();
    spells.reserve(scored.size());
    for (auto& [score, spell] : scored) spells.push_back(std::move(spell));
}

void TextQuery::Rank(TW_SpellCollection& spells) const {
    if (m_terms.empty()) return;
    std::vector<std::pair<double, TW_SpellRef>> scored;
    scored.reserve(spells.size());
    for (TW_SpellRef& spell : spells) scored.emplace_back(Score(*spell), std::move(spell));
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; i < scored.size(); ++i) spells[i] = std::move(scored[i].second);
}

std::vector<std::pair<qsizetype, qsizetype>> TextQuery::Found(QStringView text) const {
    // The fold, and for each of its units the unit of text it came from.
    QString folded;
    std::vector<qsizetype> from;
    folded.reserve(text.size());
    from.reserve(std::size_t(text.size()) + 1);
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = CodePointAt(text, i).second;
        const QString piece = SearchFold::Folded(text.sliced(i, width));
        folded += piece;
        from.insert(from.end(), std::size_t(piece.size()), i);
        i += width;
    }
    from.push_back(text.size());
    const std::vector<WordSpan> spans = WordSpans(folded);
    const auto wordOf = [&folded](const WordSpan& span) {
        return QStringView(folded).sliced(span.start, span.end - span.start);
    };

    std::vector<bool> marked(spans.size(), false);
    for (const Term& term : m_terms) {
        if (term.excluded) continue;
        for (const qsizetype first : Occurrences(spans, term, wordOf)) {
            for (qsizetype j = 0; j < term.words.size(); ++j) marked[std::size_t(first + j)] = true;
        }
    }
    std::vector<std::pair<qsizetype, qsizetype>> found;
    for (std::size_t w = 0; w < spans.size(); ++w) {
        if (!marked[w]) continue;
        const qsizetype start = from[std::size_t(spans[w].start)];
        // The end is where the next unit of text begins: a character whose
        // fold is several units ends after all of them.
        qsizetype end = from[std::size_t(spans[w].end)];
        if (end <= start) end = start + CodePointAt(text, start).second;
        found.emplace_back(start, end - start);
    }
    return found;
}

QStringList TextQuery::SearchedFields(const TW_Spell& spell) {
    QStringList fields;
    fields.reserve(qsizetype(Searched.size()));
    for (const TW_Spell::Field field : Searched) fields.append(spell.FieldText(field));
    return fields;
}

QStringList TextQuery::Words(QStringView text) { return FoldedWords(SearchFold::Folded(text)); }

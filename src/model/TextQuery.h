// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SpellCollection.h"
#include "model/TW_Spell.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>
#include <vector>

// A search of the spells' text as a player types it: words in any order, all
// of which must occur; "a quoted phrase" (an unclosed quote runs to the end);
// a word prefix, necro*; a word or phrase excluded, -undead or -"raise dead".
// Only a '-' that starts a term excludes: morts-vivants is the phrase "morts
// vivants", and -undead alone takes every spell without the word.
//
// Text is searched as words (Words): SearchFold's fold of the text cut at
// every character that is neither a letter nor a digit, so case and accents
// never count and a word matches only a whole word, a prefix the start of one.
// A phrase matches its words one after the other within one field.
class TextQuery {
public:
    struct Term {
        QStringList words;    // folded, in order: one, or a phrase's
        bool prefix = false;  // the last word is the start of a word
        bool excluded = false;
    };

    TextQuery() = default;
    static TextQuery Parse(QStringView query);

    // The query as typed.
    const QString& Text() const { return m_text; }
    const std::vector<Term>& Terms() const { return m_terms; }
    // No term at all: the query takes every spell.
    bool IsEmpty() const { return m_terms.empty(); }

    // Whether the spell's searched fields hold every term not excluded, each
    // within one field, and no term excluded.
    bool Matches(const TW_Spell& spell) const;
    // How well a spell that Matches matches, higher first: terms found in the
    // name count before everything else, then how often the terms occur
    // against the length of the fields they occur in.
    double Score(const TW_Spell& spell) const;
    // Orders spells that Matches by Score, best first, spells of equal score
    // in the order given.
    void Rank(TW_SpellCollection& spells) const;
    // Keeps the spells that Matches, ranked as Rank does: each spell's text
    // looked through once for both.
    void Select(TW_SpellCollection& spells) const;
    // Where the words of terms not excluded occur in text, to mark them: the
    // start and length of each in text itself (not its fold), in order and
    // not overlapping. Each word of a phrase is marked where the phrase is.
    std::vector<std::pair<qsizetype, qsizetype>> Found(QStringView text) const;

    // The fields a search looks in, in this order: name, description,
    // components, range, duration, area of effect, saving throw and caster.
    static QStringList SearchedFields(const TW_Spell& spell);
    // The words of a text as a search sees them, folded, in order.
    static QStringList Words(QStringView text);

private:
    QString m_text;
    std::vector<Term> m_terms;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

// The form in which a text is found: letter case and accents ignored, so that
// "eclair" finds "Éclair", "CHAINE" finds "Chaîne" and "oeil" finds "Œil".
// Finding is coarser than the library's comparison, which keeps "É" and "E"
// apart: the order and equality of stored names do not change.
//
// A character is taken apart into its letter and its accents (canonical
// decomposition), the accents dropped and the case folded; a few letters that
// carry their mark inside them (ø, ł, đ, ħ, ŧ, ı) are their plain letter, and
// the ligatures œ, æ, ĳ and the sharp s are written out.
class SearchFold {
public:
    static QString Folded(QStringView text);
    // Whether part occurs in text, both folded.
    static bool Contains(QStringView text, QStringView part);
    // A LIKE pattern, '!' its escape, that every text Contains finds part in
    // matches once an engine has folded the text with AsciiFolds and lower()
    // of A to Z: the ASCII characters of part's fold, '%' for each run of
    // others. Empty where it would take nearly every text.
    static QString PartPattern(QStringView part);
    // Every character outside ASCII whose fold holds an ASCII character, with
    // its fold: what an engine must map, for instance with translate() and
    // replace(), to find as the program finds. Combining marks fold to nothing.
    static const std::vector<std::pair<char16_t, QString>>& AsciiFolds();
    // Whether the character is a combining mark, which folds to nothing.
    static bool IsMark(char32_t c);
};

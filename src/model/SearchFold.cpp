// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SearchFold.h"

#include <QChar>
#include <QList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>

namespace {

// Letters whose mark is part of the letter, so no decomposition removes it,
// and the ligatures written out; both cases.
constexpr std::pair<char16_t, const char16_t*> Plain[] = {
    {u'\u00D8', u"o"},  {u'\u00F8', u"o"},  {u'\u0141', u"l"},  {u'\u0142', u"l"},
    {u'\u0110', u"d"},  {u'\u0111', u"d"},  {u'\u0126', u"h"},  {u'\u0127', u"h"},
    {u'\u0166', u"t"},  {u'\u0167', u"t"},  {u'\u0131', u"i"},  {u'\u0152', u"oe"},
    {u'\u0153', u"oe"}, {u'\u00C6', u"ae"}, {u'\u00E6', u"ae"}, {u'\u0132', u"ij"},
    {u'\u0133', u"ij"}, {u'\u00DF', u"ss"}, {u'\u1E9E', u"ss"},
};

// The fold of one character, worked out from Unicode's tables.
QString FoldOf(char32_t c) {
    for (const auto& [letter, plain] : Plain) {
        if (letter == c) return QString::fromUtf16(plain);
    }
    if (SearchFold::IsMark(c)) return {};
    const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_D);
    QString folded;
    for (const char32_t part : decomposed.toUcs4()) {
        if (SearchFold::IsMark(part)) continue;
        const char32_t lower =
            part < 0x80 ? char32_t(QChar::toLower(part)) : QChar::toCaseFolded(part);
        const auto plain = std::find_if(std::begin(Plain), std::end(Plain),
                                        [lower](const auto& p) { return p.first == lower; });
        folded += plain != std::end(Plain) ? QString::fromUtf16(plain->second)
                                           : QString::fromUcs4(&lower, 1);
    }
    return folded;
}

// The folds of the characters of the Basic Multilingual Plane, where every
// letter with an accent is; each an index into the texts, 0 for a character
// that is its own fold.
class BmpFolds {
public:
    BmpFolds() {
        m_texts.emplace_back();
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (c >= 0xD800 && c < 0xE000) continue;
            QString folded = c < 0x80 ? QString(QChar(char16_t(c)).toLower()) : FoldOf(c);
            if (folded.size() == 1 && folded[0].unicode() == c) continue;
            m_index[c] = std::uint32_t(m_texts.size());
            m_texts.push_back(std::move(folded));
        }
    }
    // The fold, or null when the character is its own.
    const QString* Of(char16_t c) const {
        const std::uint32_t at = m_index[c];
        return at == 0 ? nullptr : &m_texts[at];
    }
    static const BmpFolds& Get() {
        static const BmpFolds folds;
        return folds;
    }

private:
    std::array<std::uint32_t, 0x10000> m_index{};
    std::vector<QString> m_texts;
};

constexpr qsizetype LongestPattern = 1000;

}  // namespace

QString SearchFold::Folded(QStringView text) {
    const BmpFolds& folds = BmpFolds::Get();
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // Beyond the basic plane no letter has an accent to drop; its
            // marks stay, as an engine's translate() table keeps them.
            const char32_t code = QChar::toCaseFolded(QChar::surrogateToUcs4(c, text[i + 1]));
            result += QString::fromUcs4(&code, 1);
            ++i;
            continue;
        }
        if (const QString* folded = folds.Of(c.unicode())) {
            result += *folded;
        } else {
            result += c;
        }
    }
    return result;
}

bool SearchFold::Contains(QStringView text, QStringView part) {
    return Folded(text).contains(Folded(part));
}

QString SearchFold::PartPattern(QStringView part) {
    QString pattern(1, u'%');
    bool wild = true;  // whether pattern ends in a '%' of its own
    bool any = false;
    for (const QChar c : Folded(part)) {
        if (c.unicode() >= 0x80 || c.unicode() == 0) {
            if (!wild) pattern += u'%';
            wild = true;
            continue;
        }
        if (c == u'%' || c == u'_' || c == u'!') pattern += u'!';
        pattern += c;
        wild = false;
        any = true;
    }
    if (!any || pattern.size() > LongestPattern) return {};
    if (!wild) pattern += u'%';
    return pattern;
}

bool SearchFold::IsMark(char32_t c) {
    switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            return true;
        default:
            return false;
    }
}

const std::vector<std::pair<char16_t, QString>>& SearchFold::AsciiFolds() {
    static const std::vector<std::pair<char16_t, QString>> folds = [] {
        const BmpFolds& all = BmpFolds::Get();
        std::vector<std::pair<char16_t, QString>> found;
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            if (c >= 0xD800 && c < 0xE000) continue;
            const QString* folded = all.Of(char16_t(c));
            if (!folded) continue;
            bool ascii = folded->isEmpty();
            for (const QChar f : *folded) ascii = ascii || f.unicode() < 0x80;
            if (ascii) found.emplace_back(char16_t(c), *folded);
        }
        return found;
    }();
    return folds;
}

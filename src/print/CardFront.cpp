// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/CardFront.h"

#include "exchange/SpellTexts.h"
#include "print/CardLines.h"
#include "print/CardStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <utility>

namespace {

// A figure's value is cut to the first length in height. The second length parts a label from its
// value, and the third parts one figure from the next on its line.
constexpr double StatValueMaxMm = 7.0;
constexpr double StatGapMm = 1.2;
constexpr double StatColumnGapMm = 2.5;
// A description that spills at most this many lines onto a card of their own
// is set smaller instead, down to CardStyle::SmallestPt in these steps.
constexpr int FittedLines = 4;
constexpr double FitStepPt = 0.25;
// A continued card holds at least this many lines, taken from the card before.
constexpr int FewestLines = 5;
constexpr double TitleMaxMm = 12.0;
constexpr double SubtitleMaxMm = 8.0;
const QString Separator = QStringLiteral(" \u00B7 ");

// Values are trimmed, and a value of blanks only counts as absent.
QString Shown(const QString& text) { return text.trimmed(); }

QString Subtitle(const TW_Spell& spell) {
    QString subtitle = QStringLiteral("Level %1").arg(spell.Fetch_Spell_Level());
    const QString schools = SpellTexts::Schools(spell);
    if (!schools.isEmpty()) subtitle += Separator + schools;
    return subtitle;
}

QString Title(const CardPart& card) {
    const QString name = card.spell->Fetch_Spell_Name();
    return card.number == 0 ? name : QStringLiteral("%1 (continued)").arg(name);
}

// The figures that have a value, in the card's order.
std::vector<std::pair<QString, QString>> StatValues(const TW_Spell& spell) {
    const std::pair<QString, QString> all[] = {
        {QStringLiteral("Casting time"), SpellTexts::CastingTime(spell)},
        {QStringLiteral("Range"), spell.Fetch_Spell_Range()},
        {QStringLiteral("Duration"), spell.Fetch_Spell_Duration()},
        {QStringLiteral("Area of effect"), spell.Fetch_Spell_Area_of_Effect()},
        {QStringLiteral("Components"), spell.Fetch_Spell_Components()},
        {QStringLiteral("Saving throw"), spell.Fetch_Spell_Saving_Throw()},
        {QStringLiteral("Frequency"), spell.Fetch_Spell_Frequency()}};
    std::vector<std::pair<QString, QString>> stats;
    for (const auto& [label, value] : all) {
        if (!Shown(value).isEmpty()) stats.emplace_back(label, Shown(value));
    }
    return stats;
}

// An empty line of the description, between paragraphs, takes this share of a
// line.
constexpr double ParagraphGap = 0.4;

bool IsBlank(const QTextLayout& layout, const QTextLine& line) {
    // A line holding only blanks counts as blank, including one holding the line separator of an
    // empty line between paragraphs.
    return layout.text().mid(line.textStart(), line.textLength()).trimmed().isEmpty();
}

// How far a line moves the next one down.
double Advance(const QTextLayout& layout, int line) {
    return line + 1 < layout.lineCount() ? layout.lineAt(line + 1).y() - layout.lineAt(line).y()
                                         : layout.lineAt(line).height();
}

}  // namespace

CardFront::CardFront(QPainter& painter, CardSize::Measures card)
    : m_painter(painter), m_card(card), m_dotsPerInch(painter.device()->logicalDpiY()) {}

CardFront::~CardFront() = default;

double CardFront::Mm(double millimetres) const { return millimetres / 25.4 * m_dotsPerInch; }

QFont CardFront::Type(double points, bool bold, bool italic) const {
    return CardStyle::Font(points * m_card.typeScale, bold, italic);
}

double CardFront::TextWidth() const { return Mm(m_card.widthMm - 2 * CardStyle::PaddingMm); }

QString CardFront::DescriptionText(const TW_Spell& spell) {
    QString text = spell.Fetch_Spell_Description();
    // Windows line ends are replaced first, so each becomes one separator and not two; then lone
    // CR and LF become separators too.
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(u'\r', QChar::LineSeparator).replace(u'\n', QChar::LineSeparator);
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace()) --end;
    text.truncate(end);
    return text;
}

std::vector<CardPart> CardFront::Plan(const TW_Spell& spell) const {
    // The size is scaled to the card here, so Description and descriptionPt receive it already
    // scaled.
    const double normal = CardStyle::DescriptionPt * m_card.typeScale;
    std::vector<CardPart> cards = PlanAt(spell, normal);
    const auto lastLines = [](const std::vector<CardPart>& planned) {
        return planned.back().endLine - planned.back().firstLine;
    };
    // Smaller sizes are tried only when the last card holds four lines or fewer. Each try is 0.25
    // pt below the one before, down to the scaled smallest size, with half a step allowed for
    // rounding. The first size that needs fewer cards wins; if none does, the plan stays as it
    // was.
    if (cards.size() > 1 && lastLines(cards) <= FittedLines) {
        for (double points = normal - FitStepPt;
             points >= CardStyle::SmallestPt * m_card.typeScale - FitStepPt / 2;
             points -= FitStepPt) {
            std::vector<CardPart> fitted = PlanAt(spell, points);
            if (fitted.size() < cards.size()) {
                cards = std::move(fitted);
                break;
            }
        }
    }
    if (cards.size() > 1 && lastLines(cards) < FewestLines) {
        // The last card takes lines from the one before, which keeps at least
        // one, and does not open on a blank line.
        const QTextLayout& layout = Description(spell, cards.back().descriptionPt);
        CardPart& before = cards[cards.size() - 2];
        CardPart& last = cards.back();
        const int start = std::max(before.firstLine + 1, last.endLine - FewestLines);
        if (start < last.firstLine) {
            int first = start;
            while (first < last.firstLine && IsBlank(layout, layout.lineAt(first))) ++first;
            before.endLine = start;
            last.firstLine = first;
        }
    }
    return cards;
}

std::vector<CardPart> CardFront::PlanAt(const TW_Spell& spell, double points) const {
    const QTextLayout& layout = Description(spell, points);
    const int lines = layout.lineCount();
    // The header differs only between the first card and the later ones, so one room serves every
    // later card.
    const double firstRoom = DescriptionRoom({.spell = &spell, .number = 0});
    const double laterRoom = DescriptionRoom({.spell = &spell, .number = 1});

    std::vector<CardPart> cards;
    int line = 0;
    // The do loop plans at least one card, even when there are no lines.
    do {
        CardPart card{.spell = &spell, .number = int(cards.size()), .descriptionPt = points};
        // A later card does not open on the blank lines between paragraphs.
        while (card.number > 0 && line < lines && IsBlank(layout, layout.lineAt(line))) ++line;
        card.firstLine = line;
        const double room = card.number == 0 ? firstRoom : laterRoom;
        double used = 0;
        // Lines are added while their summed advances fit the room. The first card may end with
        // none when its header leaves no room.
        while (line < lines && used + Advance(layout, line) <= room) {
            used += Advance(layout, line);
            ++line;
        }
        // A later card has room for many lines, so this only guards the loop.
        if (card.number > 0 && line == card.firstLine && line < lines) ++line;
        card.endLine = line;
        cards.push_back(card);
    } while (line < lines);
    for (CardPart& card : cards) card.count = int(cards.size());
    return cards;
}

double CardFront::Block(const QString& text, const QFont& font, QPointF at, double width,
                        double maxHeight, bool draw) const {
    QTextLayout layout(text, font, m_painter.device());
    CardLines::LayOut(layout, m_painter.device(), width, {.maxHeight = maxHeight});
    // Block serves both the dry run of DescriptionRoom and the real drawing, so the room planned
    // is the room drawn. It stops at the first line whose bottom passes maxHeight and returns the
    // bottom of the last line kept.
    double height = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (line.y() + line.height() > maxHeight) break;
        if (draw) line.draw(&m_painter, at);
        height = line.y() + line.height();
    }
    return height;
}

double CardFront::Stat(const QString& label, const QString& value, QPointF at, double width,
                       bool draw) const {
    const QFont bold = Type(CardStyle::SmallestPt, true);
    const QFontMetricsF metrics(bold, m_painter.device());
    if (draw) {
        m_painter.setFont(bold);
        m_painter.drawText(at + QPointF(0, metrics.ascent()), label);
    }
    // The label is drawn on the value's first baseline. The value starts after the label's width
    // plus the gap, and its width is never below the gap even when the label is wider than the
    // column.
    const double indent = metrics.horizontalAdvance(label) + Mm(StatGapMm);
    const double height = Block(value, Type(CardStyle::SmallestPt), at + QPointF(indent, 0),
                                std::max(width - indent, Mm(StatGapMm)), Mm(StatValueMaxMm), draw);
    return std::max(height, metrics.height());
}

double CardFront::Stats(const TW_Spell& spell, QPointF at, bool draw) const {
    // The figures run on like words, so that short ones share a line; one too
    // long for a line of its own wraps under itself.
    const QFontMetricsF labels(Type(CardStyle::SmallestPt, true), m_painter.device());
    const QFontMetricsF values(Type(CardStyle::SmallestPt), m_painter.device());
    const double lineHeight = std::max(labels.height(), values.height());
    const double width = TextWidth();
    double x = 0;
    double y = 0;
    for (const auto& [label, value] : StatValues(spell)) {
        const double oneLine =
            value.contains(QChar::LineSeparator) || value.contains(u'\n')
                ? width + 1
                : labels.horizontalAdvance(label) + Mm(StatGapMm) + values.horizontalAdvance(value);
        // Figures share a line while they fit. In a 60 mm width, figures 20 and 30 mm wide sit at
        // x 0 and 22.5 and leave x at 55; a third figure 10 mm wide would end at 65, so it starts
        // the next line.
        if (x > 0 && x + oneLine > width) {
            x = 0;
            y += lineHeight;
        }
        if (oneLine > width) {
            // A figure wider than the line starts at x 0, because the wrap above has run, and
            // moves y by its own height. Since x stays 0, the next figure opens a new line.
            y += Stat(label, value, at + QPointF(0, y), width, draw);
            continue;
        }
        Stat(label, value, at + QPointF(x, y), oneLine + Mm(StatGapMm), draw);
        x += oneLine + Mm(StatColumnGapMm);
    }
    // A line with figures still on it adds its height; ending at x 0 means the last figure already
    // counted its own.
    return x > 0 ? y + lineHeight : y;
}

void CardFront::Rule(double left, double y) const {
    m_painter.save();
    m_painter.setPen(QPen(Qt::darkGray, Mm(0.15)));
    m_painter.drawLine(QPointF(left, y), QPointF(left + TextWidth(), y));
    m_painter.restore();
}

double CardFront::Header(const CardPart& card, QPointF origin, bool draw) const {
    const TW_Spell& spell = *card.spell;
    const double left = origin.x() + Mm(CardStyle::PaddingMm);
    const double width = TextWidth();
    double y = origin.y() + Mm(CardStyle::PaddingMm);
    y += Block(Title(card), Type(CardStyle::TitlePt, true), QPointF(left, y), width, Mm(TitleMaxMm),
               draw);
    // Only the first card shows the subtitle and the figures between two rules; a continued card
    // has only its title and one rule.
    if (card.number == 0) {
        y += Block(Subtitle(spell), Type(CardStyle::SubtitlePt, false, true), QPointF(left, y),
                   width, Mm(SubtitleMaxMm), draw);
        y += Mm(0.8);
        if (draw) Rule(left, y);
        y += Mm(0.8);
        y += Stats(spell, QPointF(left, y), draw);
        y += Mm(0.8);
    } else {
        y += Mm(1);
    }
    if (draw) Rule(left, y);
    // The description starts 1 mm under the last rule; with origin (0, 0) and draw unset, this is
    // the header's height.
    return y + Mm(1);
}

double CardFront::FooterHeight() const {
    return QFontMetricsF(Type(CardStyle::SmallestPt, false, true), m_painter.device()).height() +
           Mm(1);
}

double CardFront::DescriptionRoom(const CardPart& card) const {
    return Mm(m_card.heightMm - CardStyle::PaddingMm) - FooterHeight() -
           Header(card, QPointF(0, 0), false);
}

void CardFront::Footer(const CardPart& card, QPointF origin) const {
    const double left = origin.x() + Mm(CardStyle::PaddingMm);
    const double right = origin.x() + Mm(m_card.widthMm - CardStyle::PaddingMm);
    const QFont italic = Type(CardStyle::SmallestPt, false, true);
    const QFont plain = Type(CardStyle::SmallestPt);
    const QFont bold = Type(CardStyle::SmallestPt, true);
    const QFontMetricsF metrics(italic, m_painter.device());
    const double baseline =
        origin.y() + Mm(m_card.heightMm - CardStyle::PaddingMm) - metrics.descent();

    // From the right: the card's number of the spell's, then the source.
    double x = right;
    const auto fromRight = [&](const QString& text, const QFont& font) {
        if (text.isEmpty()) return;
        x -= QFontMetricsF(font, m_painter.device()).horizontalAdvance(text);
        m_painter.setFont(font);
        m_painter.drawText(QPointF(x, baseline), text);
        x -= Mm(2);
    };
    if (card.count > 1)
        fromRight(QStringLiteral("%1/%2").arg(card.number + 1).arg(card.count), bold);
    fromRight(SpellTexts::Source(*card.spell), plain);

    m_painter.setFont(italic);
    // The author gets the space left of the source and the number, never a negative width, and is
    // cut with an ellipsis.
    const QString author = metrics.elidedText(card.spell->Fetch_Spell_Author(), Qt::ElideRight,
                                              std::max(0.0, x - left));
    m_painter.drawText(QPointF(left, baseline), author);
}

const QTextLayout& CardFront::Description(const TW_Spell& spell, double points) const {
    // The layout is cached by spell address and size. Plan's trials at other sizes replace it, so
    // a reference from an earlier call stays valid only until a call with another spell or size.
    if (m_described != &spell || m_describedPt != points || !m_description) {
        m_description = std::make_unique<QTextLayout>(DescriptionText(spell),
                                                      CardStyle::Font(points), m_painter.device());
        CardLines::LayOut(*m_description, m_painter.device(), TextWidth(),
                          {.emptyLine = ParagraphGap});
        m_described = &spell;
        m_describedPt = points;
    }
    return *m_description;
}

void CardFront::Draw(const CardPart& card, QPointF origin) const {
    m_painter.save();
    m_painter.setPen(QPen(Qt::black, Mm(0.2)));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRoundedRect(QRectF(origin, QSizeF(Mm(m_card.widthMm), Mm(m_card.heightMm))),
                              Mm(CardStyle::CornerMm), Mm(CardStyle::CornerMm));

    const double top = Header(card, origin, true);
    if (card.endLine > card.firstLine) {
        const QTextLayout& layout = Description(*card.spell, card.descriptionPt);
        // Lines keep their places in the whole layout, so the first shown line's y is subtracted
        // to put that line at the header's end.
        const QPointF at(origin.x() + Mm(CardStyle::PaddingMm),
                         top - layout.lineAt(card.firstLine).y());
        for (int i = card.firstLine; i < card.endLine; ++i) layout.lineAt(i).draw(&m_painter, at);
    }
    Footer(card, origin);
    m_painter.restore();
}

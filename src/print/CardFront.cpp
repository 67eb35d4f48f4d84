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

constexpr double StatLabelMm = 19.0;
constexpr double StatValueMaxMm = 7.0;
constexpr double TitleMaxMm = 12.0;
constexpr double SubtitleMaxMm = 8.0;
const QString Separator = QStringLiteral(" \u00B7 ");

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

std::vector<std::pair<QString, QString>> Stats(const TW_Spell& spell) {
    std::vector<std::pair<QString, QString>> stats = {
        {QStringLiteral("Casting time"), SpellTexts::CastingTime(spell)},
        {QStringLiteral("Range"), spell.Fetch_Spell_Range()},
        {QStringLiteral("Duration"), spell.Fetch_Spell_Duration()},
        {QStringLiteral("Area of effect"), spell.Fetch_Spell_Area_of_Effect()},
        {QStringLiteral("Components"), spell.Fetch_Spell_Components()},
        {QStringLiteral("Saving throw"), spell.Fetch_Spell_Saving_Throw()}};
    if (!Shown(spell.Fetch_Spell_Frequency()).isEmpty())
        stats.emplace_back(QStringLiteral("Frequency"), Shown(spell.Fetch_Spell_Frequency()));
    return stats;
}

bool IsBlank(const QTextLayout& layout, const QTextLine& line) {
    return layout.text().mid(line.textStart(), line.textLength()).trimmed().isEmpty();
}

}  // namespace

CardFront::CardFront(QPainter& painter)
    : m_painter(painter), m_dotsPerInch(painter.device()->logicalDpiY()) {}

CardFront::~CardFront() = default;

double CardFront::Mm(double millimetres) const { return millimetres / 25.4 * m_dotsPerInch; }

QString CardFront::DescriptionText(const TW_Spell& spell) {
    QString text = spell.Fetch_Spell_Description();
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(u'\r', QChar::LineSeparator).replace(u'\n', QChar::LineSeparator);
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace()) --end;
    text.truncate(end);
    return text;
}

std::vector<CardPart> CardFront::Plan(const TW_Spell& spell) const {
    QTextLayout layout(DescriptionText(spell), CardStyle::Font(CardStyle::DescriptionPt),
                       m_painter.device());
    CardLines::LayOut(layout, m_painter.device(),
                      Mm(CardStyle::WidthMm - 2 * CardStyle::PaddingMm));
    const int lines = layout.lineCount();
    const double firstRoom = DescriptionRoom({.spell = &spell, .number = 0});
    const double laterRoom = DescriptionRoom({.spell = &spell, .number = 1});

    std::vector<CardPart> cards;
    int line = 0;
    do {
        CardPart card{.spell = &spell, .number = int(cards.size())};
        // A later card does not open on the blank lines between paragraphs.
        while (card.number > 0 && line < lines && IsBlank(layout, layout.lineAt(line))) ++line;
        card.firstLine = line;
        const double room = card.number == 0 ? firstRoom : laterRoom;
        double used = 0;
        while (line < lines && used + layout.lineAt(line).height() <= room) {
            used += layout.lineAt(line).height();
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
    double height = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (line.y() + line.height() > maxHeight) break;
        if (draw) line.draw(&m_painter, at);
        height = line.y() + line.height();
    }
    return height;
}

double CardFront::StatRow(const QString& label, const QString& value, QPointF at, bool draw) const {
    const QFont bold = CardStyle::Font(CardStyle::SmallestPt, true);
    const QFontMetricsF metrics(bold, m_painter.device());
    if (draw) {
        m_painter.setFont(bold);
        m_painter.drawText(at + QPointF(0, metrics.ascent()), label);
    }
    const double labelWidth = Mm(StatLabelMm);
    const double width = Mm(CardStyle::WidthMm - 2 * CardStyle::PaddingMm) - labelWidth;
    const double height = Block(value.isEmpty() ? QStringLiteral("\u2014") : value,
                                CardStyle::Font(CardStyle::SmallestPt), at + QPointF(labelWidth, 0),
                                width, Mm(StatValueMaxMm), draw);
    return std::max(height, metrics.height());
}

void CardFront::Rule(double left, double y) const {
    m_painter.save();
    m_painter.setPen(QPen(Qt::darkGray, Mm(0.15)));
    m_painter.drawLine(QPointF(left, y),
                       QPointF(left + Mm(CardStyle::WidthMm - 2 * CardStyle::PaddingMm), y));
    m_painter.restore();
}

double CardFront::Header(const CardPart& card, QPointF origin, bool draw) const {
    const TW_Spell& spell = *card.spell;
    const double left = origin.x() + Mm(CardStyle::PaddingMm);
    const double width = Mm(CardStyle::WidthMm - 2 * CardStyle::PaddingMm);
    double y = origin.y() + Mm(CardStyle::PaddingMm);
    y += Block(Title(card), CardStyle::Font(CardStyle::TitlePt, true), QPointF(left, y), width,
               Mm(TitleMaxMm), draw);
    if (card.number == 0) {
        y += Block(Subtitle(spell), CardStyle::Font(CardStyle::SubtitlePt, false, true),
                   QPointF(left, y), width, Mm(SubtitleMaxMm), draw);
        y += Mm(1);
        if (draw) Rule(left, y);
        y += Mm(1);
        for (const auto& [label, value] : Stats(spell))
            y += StatRow(label, value, QPointF(left, y), draw);
        y += Mm(0.8);
    } else {
        y += Mm(1);
    }
    if (draw) Rule(left, y);
    return y + Mm(1);
}

double CardFront::FooterHeight() const {
    return QFontMetricsF(CardStyle::Font(CardStyle::SmallestPt, false, true), m_painter.device())
               .height() +
           Mm(1);
}

double CardFront::DescriptionRoom(const CardPart& card) const {
    return Mm(CardStyle::HeightMm - CardStyle::PaddingMm) - FooterHeight() -
           Header(card, QPointF(0, 0), false);
}

void CardFront::Footer(const CardPart& card, QPointF origin) const {
    const double left = origin.x() + Mm(CardStyle::PaddingMm);
    const double right = origin.x() + Mm(CardStyle::WidthMm - CardStyle::PaddingMm);
    const QFont italic = CardStyle::Font(CardStyle::SmallestPt, false, true);
    const QFont plain = CardStyle::Font(CardStyle::SmallestPt);
    const QFont bold = CardStyle::Font(CardStyle::SmallestPt, true);
    const QFontMetricsF metrics(italic, m_painter.device());
    const double baseline =
        origin.y() + Mm(CardStyle::HeightMm - CardStyle::PaddingMm) - metrics.descent();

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
    const QString author = metrics.elidedText(card.spell->Fetch_Spell_Author(), Qt::ElideRight,
                                              std::max(0.0, x - left));
    m_painter.drawText(QPointF(left, baseline), author);
}

const QTextLayout& CardFront::Description(const TW_Spell& spell) const {
    if (m_described != &spell || !m_description) {
        m_description = std::make_unique<QTextLayout>(
            DescriptionText(spell), CardStyle::Font(CardStyle::DescriptionPt), m_painter.device());
        CardLines::LayOut(*m_description, m_painter.device(),
                          Mm(CardStyle::WidthMm - 2 * CardStyle::PaddingMm));
        m_described = &spell;
    }
    return *m_description;
}

void CardFront::Draw(const CardPart& card, QPointF origin) const {
    m_painter.save();
    m_painter.setPen(QPen(Qt::black, Mm(0.2)));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRoundedRect(
        QRectF(origin, QSizeF(Mm(CardStyle::WidthMm), Mm(CardStyle::HeightMm))),
        Mm(CardStyle::CornerMm), Mm(CardStyle::CornerMm));

    const double top = Header(card, origin, true);
    if (card.endLine > card.firstLine) {
        const QTextLayout& layout = Description(*card.spell);
        const QPointF at(origin.x() + Mm(CardStyle::PaddingMm),
                         top - layout.lineAt(card.firstLine).y());
        for (int i = card.firstLine; i < card.endLine; ++i) layout.lineAt(i).draw(&m_painter, at);
    }
    Footer(card, origin);
    m_painter.restore();
}

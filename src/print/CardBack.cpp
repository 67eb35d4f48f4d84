// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/CardBack.h"

#include "exchange/SpellTexts.h"

#include "print/CardLines.h"
#include "print/CardStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <deque>

namespace {

// Inside the card's outline the frame is inset by the first length, the plate by the second from
// the frame's sides, and the plate's texts by the third from the plate's edges.
constexpr double FrameInsetMm = 3.0;
constexpr double PlateInsetMm = 4.0;
constexpr double PlatePaddingMm = 3.0;
constexpr double LatticeStepMm = 4.0;
constexpr double NamePt = 11.0;
constexpr double LevelPt = 7.5;

// One centred paragraph of the plate, laid out to its width.
struct PlateText {
    PlateText(const QString& text, const QFont& font, QPaintDevice* device, double width,
              int maxLines)
        : layout(text, font, device) {
        layout.setTextOption(QTextOption(Qt::AlignHCenter));
        // Lines past those the plate holds are not laid out.
        CardLines::LayOut(layout, device, width, {.maxLines = maxLines});
        shown = layout.lineCount();
        // Lines are laid out with the default empty-line share, each placed directly under the one
        // before, so the sum of the shown lines' heights is where the last one ends.
        for (int i = 0; i < shown; ++i) height += layout.lineAt(i).height();
    }
    void Draw(QPainter& painter, QPointF at) const {
        for (int i = 0; i < shown; ++i) layout.lineAt(i).draw(&painter, at);
    }

    QTextLayout layout;
    double height = 0;
    int shown = 0;
};

}  // namespace

CardBack::CardBack(QPainter& painter, CardSize::Measures card)
    : m_painter(painter), m_card(card), m_dotsPerInch(painter.device()->logicalDpiY()) {}

// Millimetres become device dots through the vertical resolution: at 300 dpi, 3 mm is 3 / 25.4 ×
// 300 ≈ 35.4 dots.
double CardBack::Mm(double millimetres) const { return millimetres / 25.4 * m_dotsPerInch; }

QFont CardBack::Type(double points, bool bold, bool italic) const {
    return CardStyle::Font(points * m_card.typeScale, bold, italic);
}

void CardBack::Lattice(const QRectF& frame) const {
    // Saving first keeps the clip and the thin grey pen from reaching the frame and the plate
    // drawn afterwards.
    m_painter.save();
    QPainterPath clip;
    clip.addRoundedRect(frame, Mm(1.5), Mm(1.5));
    m_painter.setClipPath(clip);
    m_painter.setPen(QPen(QColor(0xb8, 0xb8, 0xb8), Mm(0.12)));
    const double step = Mm(LatticeStepMm);
    const double span = frame.width() + frame.height();
    // Each pair of lines runs at 45 degrees, one from the left and one mirrored from the right,
    // each span long in both directions. Starting d at minus the height lets the first line reach
    // the frame's bottom left corner. For a frame 50 mm wide and 80 mm tall, d takes 33 values
    // from -80 to 48 mm, and the clip cuts off what falls outside.
    for (double d = -frame.height(); d <= frame.width(); d += step) {
        m_painter.drawLine(QPointF(frame.left() + d, frame.top()),
                           QPointF(frame.left() + d + span, frame.top() + span));
        m_painter.drawLine(QPointF(frame.right() - d, frame.top()),
                           QPointF(frame.right() - d - span, frame.top() + span));
    }
    m_painter.restore();
}

void CardBack::Draw(const CardPart& card, QPointF origin) const {
    // The part must carry a spell, and it is dereferenced without a check.
    const TW_Spell& spell = *card.spell;
    const QRectF outline(origin, QSizeF(Mm(m_card.widthMm), Mm(m_card.heightMm)));
    const QRectF frame =
        outline.adjusted(Mm(FrameInsetMm), Mm(FrameInsetMm), -Mm(FrameInsetMm), -Mm(FrameInsetMm));
    m_painter.save();
    m_painter.setPen(QPen(Qt::black, Mm(0.2)));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRoundedRect(outline, Mm(CardStyle::CornerMm), Mm(CardStyle::CornerMm));
    Lattice(frame);
    m_painter.setPen(QPen(Qt::darkGray, Mm(0.3)));
    m_painter.drawRoundedRect(frame, Mm(1.5), Mm(1.5));

    // The plate's texts, centred one under the other with a rule below the name.
    const double textWidth = frame.width() - 2 * Mm(PlateInsetMm + PlatePaddingMm);
    std::deque<PlateText> texts;  // a layout stays where it was made
    // The name is always set, in up to four lines, so texts is never empty and the size minus one
    // below cannot wrap around. Level and number take one line each, and schools take up to three.
    texts.emplace_back(spell.Fetch_Spell_Name(), Type(NamePt, true), m_painter.device(), textWidth,
                       4);
    if (!spell.Fetch_Spell_Level().trimmed().isEmpty()) {
        texts.emplace_back(QStringLiteral("Level %1").arg(spell.Fetch_Spell_Level().trimmed()),
                           Type(LevelPt), m_painter.device(), textWidth, 1);
    }
    if (!SpellTexts::Schools(spell).isEmpty()) {
        texts.emplace_back(SpellTexts::Schools(spell), Type(CardStyle::SubtitlePt, false, true),
                           m_painter.device(), textWidth, 3);
    }
    // Only a spell that takes several cards shows which card this is, counted from 1: the second
    // of three shows 2/3.
    if (card.count > 1) {
        texts.emplace_back(QStringLiteral("%1/%2").arg(card.number + 1).arg(card.count),
                           Type(CardStyle::SmallestPt, true), m_painter.device(), textWidth, 1);
    }
    const double ruleGap = Mm(2.5);
    double height = ruleGap;
    for (const PlateText& text : texts) height += text.height;
    // The height counts the rule gap once, every text's height, and 1 mm between neighbours. Texts
    // of 10, 5 and 5 mm make 2.5 + 20 + 2 = 24.5 mm before the padding.
    height += Mm(1) * double(texts.size() - 1);

    // The plate is centred vertically on the frame, with the padding above and below the texts.
    const QRectF plate(frame.left() + Mm(PlateInsetMm),
                       frame.center().y() - height / 2 - Mm(PlatePaddingMm),
                       frame.width() - 2 * Mm(PlateInsetMm), height + 2 * Mm(PlatePaddingMm));
    m_painter.setBrush(Qt::white);
    m_painter.drawRoundedRect(plate, Mm(1.5), Mm(1.5));

    const double left = plate.left() + Mm(PlatePaddingMm);
    double y = plate.top() + Mm(PlatePaddingMm);
    m_painter.setPen(Qt::black);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i].Draw(m_painter, QPointF(left, y));
        y += texts[i].height + Mm(1);
        if (i == 0) {
            // A short rule with a diamond at its middle parts the name from the rest.
            const double middle = plate.center().x();
            // Here y is already 1 mm under the name, so the rule sits half the rule gap below the
            // name's last line. The next text then starts the gap plus 1 mm below the name, as the
            // height above counted.
            const double ruleY = y + ruleGap / 2 - Mm(1);
            m_painter.setPen(QPen(Qt::darkGray, Mm(0.2)));
            m_painter.drawLine(QPointF(middle - Mm(12), ruleY), QPointF(middle + Mm(12), ruleY));
            const double d = Mm(1.1);
            m_painter.setBrush(Qt::darkGray);
            m_painter.drawPolygon(
                QPolygonF({QPointF(middle, ruleY - d), QPointF(middle + d, ruleY),
                           QPointF(middle, ruleY + d), QPointF(middle - d, ruleY)}));
            m_painter.setPen(Qt::black);
            y += ruleGap;
        }
    }
    m_painter.restore();
}

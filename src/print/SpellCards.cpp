// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/SpellCards.h"

#include "model/PaperSizes.h"
#include "model/TW_Error.h"
#include "model/WorkProgress.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>

#include <vector>

namespace {

constexpr double CardWidthMm = 63.0;
constexpr double CardHeightMm = 88.0;
// The dots per inch of the device being drawn on: every length is worked out
// in its own units, so the text is laid out for the device that shows it.
double dotsPerInch = 600;
constexpr int PdfResolution = 600;
constexpr double PaddingMm = 3.5;
constexpr double CutMarkMm = 4.0;
constexpr double CutMarkGapMm = 1.0;
// Description text sizes in points: the size it starts at and the floor below
// which it carries on over a continuation card instead.
constexpr double DescriptionPt = 7.5;
constexpr double DescriptionFloorPt = 5.5;
constexpr double ShrinkStepPt = 0.5;
const QString FontFamily = QStringLiteral("DejaVu Sans");

double Mm(double millimetres) { return millimetres / 25.4 * dotsPerInch; }

QFont Font(double points, bool bold = false, bool italic = false) {
    QFont f(FontFamily);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    // Spacing other than none turns ligatures off, so "ff" stays two letters
    // for whoever searches or copies the text.
    f.setLetterSpacing(QFont::PercentageSpacing, 100.001);
    return f;
}

QString SchoolsOf(const TW_Spell& spell) {
    const TW_List list = spell.Fetch_Spell_Schools_Collection();
    return list ? list->join(QStringLiteral(", ")) : QString();
}

// Text laid out in lines of a given width, from a given position in the text.
struct Laid {
    double height = 0;
    int end = 0;  // where the text that fitted ends
};

// Long words break anywhere rather than run over the card's edge.
void Wrap(QTextLayout& layout) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
}

// Lays text out into width, stopping at maxHeight; the layout stays for drawing.
Laid LayOut(QTextLayout& layout, double width, double maxHeight) {
    Laid laid;
    layout.beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (y + line.height() > maxHeight) {
            // The line does not fit: it is never drawn, and the text ends before it.
            line.setPosition(QPointF(0, maxHeight + 1e6));
            laid.end = line.textStart();
            layout.endLayout();
            laid.height = y;
            return laid;
        }
        line.setPosition(QPointF(0, y));
        y += line.height();
        laid.end = line.textStart() + line.textLength();
    }
    layout.endLayout();
    laid.height = y;
    return laid;
}

// Draws the lines of a layout that lie above maxHeight.
void DrawLines(QPainter& p, const QTextLayout& layout, QPointF at, double maxHeight) {
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (line.position().y() + line.height() > maxHeight) break;
        line.draw(&p, at);
    }
}

// Wrapped text in a box; returns the height used.
double DrawWrapped(QPainter& p, const QString& text, const QFont& f, QPointF at, double width,
                   double maxHeight) {
    QTextLayout layout(text, f, p.device());
    Wrap(layout);
    const Laid laid = LayOut(layout, width, maxHeight);
    DrawLines(p, layout, at, maxHeight);
    return laid.height;
}

// The description's line breaks as the layout's paragraph separators.
QString LayoutText(QString text) {
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(u'\r', QChar::LineSeparator).replace(u'\n', QChar::LineSeparator);
    return text;
}

// One card as it is drawn: the spell, and the part of its description on it.
struct Card {
    const TW_Spell* spell;
    int part;  // 0 for the spell's first card, then its continuations
    int from;  // where in the layout text this card's description starts
    int to;
    double descriptionPt;
};

class CardPainter {
public:
    explicit CardPainter(QPainter& painter) : p(painter) {}

    // The cards of one spell: the first, then as many continuations as needed.
    void Plan(const TW_Spell& spell, std::vector<Card>& cards) {
        const QString text = LayoutText(spell.Fetch_Spell_Description());
        const double width = Mm(CardWidthMm - 2 * PaddingMm);
        const double first = DescriptionHeight(spell, 0);
        for (double pt = DescriptionPt; pt >= DescriptionFloorPt - 0.01; pt -= ShrinkStepPt) {
            QTextLayout layout(text, Font(pt), p.device());
            Wrap(layout);
            if (LayOut(layout, width, 1e12).height <= first) {
                cards.push_back({&spell, 0, 0, static_cast<int>(text.size()), pt});
                return;
            }
        }
        // At the floor and still too long: carry on over continuation cards.
        int from = 0;
        int part = 0;
        while (true) {
            QTextLayout layout(text.mid(from), Font(DescriptionFloorPt), p.device());
            Wrap(layout);
            const Laid laid = LayOut(layout, width, DescriptionHeight(spell, part));
            int end = from + laid.end;
            if (end <= from) end = from + 1;  // a card always takes something
            cards.push_back({&spell, part, from, end, DescriptionFloorPt});
            if (end >= text.size()) return;
            from = end;
            ++part;
        }
    }

    void Draw(const Card& card, QPointF origin) {
        const TW_Spell& spell = *card.spell;
        const double left = origin.x() + Mm(PaddingMm);
        const double width = Mm(CardWidthMm - 2 * PaddingMm);
        double y = origin.y() + Mm(PaddingMm);

        p.setPen(QPen(Qt::black, Mm(0.2)));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(origin, QSizeF(Mm(CardWidthMm), Mm(CardHeightMm))), Mm(2.5),
                          Mm(2.5));

        const QString title = card.part == 0
                                  ? spell.Fetch_Spell_Name()
                                  : QStringLiteral("%1 (continued)").arg(spell.Fetch_Spell_Name());
        y += DrawWrapped(p, title, Font(10.5, true), QPointF(left, y), width, Mm(12));
        if (card.part == 0) {
            QString subtitle = QStringLiteral("Level %1").arg(spell.Fetch_Spell_Level());
            if (!SchoolsOf(spell).isEmpty())
                subtitle += QStringLiteral(" \u00B7 ") + SchoolsOf(spell);
            y += DrawWrapped(p, subtitle, Font(7, false, true), QPointF(left, y), width, Mm(8));
            y += Mm(1);
            Rule(left, y, width);
            y += Mm(1);
            for (const auto& [label, value] : Stats(spell)) {
                y += DrawStat(label, value, left, y, width);
            }
            y += Mm(0.8);
            Rule(left, y, width);
            y += Mm(1);
        } else {
            y += Mm(1);
            Rule(left, y, width);
            y += Mm(1);
        }

        const QString text =
            LayoutText(spell.Fetch_Spell_Description()).mid(card.from, card.to - card.from);
        QTextLayout layout(text, Font(card.descriptionPt), p.device());
        Wrap(layout);
        const double room = origin.y() + Mm(CardHeightMm - PaddingMm) - FooterHeight() - y;
        LayOut(layout, width, room);
        DrawLines(p, layout, QPointF(left, y), room);

        const QFont footer = Font(6, false, true);
        p.setFont(footer);
        const double baseline =
            origin.y() + Mm(CardHeightMm - PaddingMm) - QFontMetricsF(footer, p.device()).descent();
        QString author = spell.Fetch_Spell_Author();
        author = QFontMetricsF(footer, p.device()).elidedText(author, Qt::ElideRight, width * 0.7);
        p.drawText(QPointF(left, baseline), author);
        if (card.part > 0 || card.to < LayoutText(spell.Fetch_Spell_Description()).size()) {
            const QString mark = card.to < LayoutText(spell.Fetch_Spell_Description()).size()
                                     ? QStringLiteral("continued \u2192")
                                     : QStringLiteral("card %1").arg(card.part + 1);
            const double w = QFontMetricsF(footer, p.device()).horizontalAdvance(mark);
            p.drawText(QPointF(left + width - w, baseline), mark);
        }
    }

private:
    static std::vector<std::pair<QString, QString>> Stats(const TW_Spell& spell) {
        QString casting = spell.Fetch_Spell_Casting_Time();
        if (!spell.Fetch_Spell_Casting_Time_Type().isEmpty())
            casting += (casting.isEmpty() ? QString() : QStringLiteral(" ")) +
                       spell.Fetch_Spell_Casting_Time_Type();
        return {{QStringLiteral("Casting time"), casting},
                {QStringLiteral("Range"), spell.Fetch_Spell_Range()},
                {QStringLiteral("Duration"), spell.Fetch_Spell_Duration()},
                {QStringLiteral("Area of effect"), spell.Fetch_Spell_Area_of_Effect()},
                {QStringLiteral("Components"), spell.Fetch_Spell_Components()},
                {QStringLiteral("Saving throw"), spell.Fetch_Spell_Saving_Throw()}};
    }

    double DrawStat(const QString& label, const QString& value, double left, double y,
                    double width) {
        const QFont bold = Font(6.5, true);
        p.setFont(bold);
        const QFontMetricsF metrics(bold, p.device());
        const double labelWidth = Mm(19);
        p.drawText(QPointF(left, y + metrics.ascent()), label);
        const double h =
            DrawWrapped(p, value.isEmpty() ? QStringLiteral("\u2014") : value, Font(6.5),
                        QPointF(left + labelWidth, y), width - labelWidth, Mm(7));
        return std::max(h, metrics.height());
    }

    void Rule(double left, double y, double width) {
        p.setPen(QPen(Qt::darkGray, Mm(0.15)));
        p.drawLine(QPointF(left, y), QPointF(left + width, y));
        p.setPen(QPen(Qt::black, Mm(0.2)));
    }

    double FooterHeight() const {
        return QFontMetricsF(Font(6, false, true), p.device()).height() + Mm(1);
    }

    // What the description has on a card: the card less what stands above and below it.
    double DescriptionHeight(const TW_Spell& spell, int part) {
        // Measure by drawing nothing: the heights come from the same layouts.
        const double width = Mm(CardWidthMm - 2 * PaddingMm);
        double y = Mm(PaddingMm);
        auto height = [&](const QString& text, const QFont& f, double max) {
            QTextLayout layout(text, f, p.device());
            Wrap(layout);
            return LayOut(layout, width, max).height;
        };
        if (part == 0) {
            y += height(spell.Fetch_Spell_Name(), Font(10.5, true), Mm(12));
            QString subtitle = QStringLiteral("Level %1").arg(spell.Fetch_Spell_Level());
            if (!SchoolsOf(spell).isEmpty())
                subtitle += QStringLiteral(" \u00B7 ") + SchoolsOf(spell);
            y += height(subtitle, Font(7, false, true), Mm(8)) + Mm(2);
            const QFontMetricsF metrics(Font(6.5, true), p.device());
            for (const auto& stat : Stats(spell)) {
                QTextLayout layout(stat.second.isEmpty() ? QStringLiteral("\u2014") : stat.second,
                                   Font(6.5), p.device());
                Wrap(layout);
                y += std::max(LayOut(layout, width - Mm(19), Mm(7)).height, metrics.height());
            }
            y += Mm(1.8);
        } else {
            y += height(QStringLiteral("%1 (continued)").arg(spell.Fetch_Spell_Name()),
                        Font(10.5, true), Mm(12));
            y += Mm(2);
        }
        return Mm(CardHeightMm - PaddingMm) - FooterHeight() - y;
    }

    QPainter& p;
};

void CutMarks(QPainter& p, QPointF grid, int columns, int rows) {
    p.setPen(QPen(Qt::black, Mm(0.15)));
    const double right = grid.x() + Mm(columns * CardWidthMm);
    const double bottom = grid.y() + Mm(rows * CardHeightMm);
    for (int c = 0; c <= columns; ++c) {
        const double x = grid.x() + Mm(c * CardWidthMm);
        p.drawLine(QPointF(x, grid.y() - Mm(CutMarkGapMm)),
                   QPointF(x, grid.y() - Mm(CutMarkGapMm + CutMarkMm)));
        p.drawLine(QPointF(x, bottom + Mm(CutMarkGapMm)),
                   QPointF(x, bottom + Mm(CutMarkGapMm + CutMarkMm)));
    }
    for (int r = 0; r <= rows; ++r) {
        const double y = grid.y() + Mm(r * CardHeightMm);
        p.drawLine(QPointF(grid.x() - Mm(CutMarkGapMm), y),
                   QPointF(grid.x() - Mm(CutMarkGapMm + CutMarkMm), y));
        p.drawLine(QPointF(right + Mm(CutMarkGapMm), y),
                   QPointF(right + Mm(CutMarkGapMm + CutMarkMm), y));
    }
}

[[noreturn]] void Fail(const QString& description) {
    throw TW_Error(TW_Error::PathFileAccess, QStringLiteral("SpellCards"), description);
}

}  // namespace

QPageSize SpellCards::PaperOf(const CardOptions& options) {
    PaperSizes::Paper paper;
    if (options.paper.isEmpty()) {
        paper = PaperSizes::Default();
    } else if (auto named = PaperSizes::Named(options.paper)) {
        paper = *named;
    } else {
        throw TW_Error(TW_Error::InvalidPropertyValue, QStringLiteral("SpellCards"),
                       QStringLiteral("\"%1\" is no paper size known here (%2).")
                           .arg(options.paper, PaperSizes::SomeNames()));
    }
    // Matched to Qt's own size of those measures, so a printer is asked for
    // "A4" or "Letter" by the name it knows.
    return QPageSize(QSizeF(paper.widthPt, paper.heightPt), QPageSize::Point, QString(),
                     QPageSize::FuzzyMatch);
}

CardsPrinted SpellCards::Print(const TW_SpellCollection& spells, const QString& path,
                               const CardOptions& options) {
    if (spells.empty()) {
        throw TW_Error(TW_Error::InvalidPropertyValue, QStringLiteral("SpellCards"),
                       QStringLiteral("There are no spells to print."));
    }
    const QPageSize paper = PaperOf(options);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Fail(QStringLiteral("Cannot write \"%1\": %2")
                 .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    CardsPrinted printed;
    {
        QPdfWriter pdf(&file);
        pdf.setResolution(PdfResolution);
        pdf.setCreator(QStringLiteral("TW Viewer"));
        pdf.setTitle(QStringLiteral("Spell cards"));
        pdf.setPageSize(paper);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        printed = Paint(spells, pdf, options);
    }
    if (!file.commit()) {
        Fail(QStringLiteral("Cannot write \"%1\": %2")
                 .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    return printed;
}

CardsPrinted SpellCards::Paint(const TW_SpellCollection& spells, QPagedPaintDevice& device,
                               const CardOptions& options) {
    Q_UNUSED(options);
    if (spells.empty()) {
        throw TW_Error(TW_Error::InvalidPropertyValue, QStringLiteral("SpellCards"),
                       QStringLiteral("There are no spells to print."));
    }
    dotsPerInch = device.logicalDpiX();
    QPainter painter;
    if (!painter.begin(&device)) Fail(QStringLiteral("Cannot start printing the spell cards."));
    // Positions are worked out on the whole sheet; the painter starts at the
    // printable area's corner, inside the device's margins.
    const QPageLayout layout = device.pageLayout();
    const QRectF sheet = layout.fullRect(QPageLayout::Millimeter);
    const QRectF printable = layout.paintRect(QPageLayout::Millimeter);
    painter.translate(-Mm(printable.left() - sheet.left()), -Mm(printable.top() - sheet.top()));

    CardPainter cards(painter);
    std::vector<Card> planned;
    for (const TW_SpellRef& spell : spells) cards.Plan(*spell, planned);

    const int columns = std::max(1, int(sheet.width() / CardWidthMm));
    const int rows = std::max(1, int(sheet.height() / CardHeightMm));
    const QPointF grid(Mm((sheet.width() - columns * CardWidthMm) / 2),
                       Mm((sheet.height() - rows * CardHeightMm) / 2));
    const std::size_t perPage = std::size_t(columns) * rows;
    WorkProgress progress(QStringLiteral("Printing"), qint64(planned.size()),
                          QStringLiteral("cards"));
    CardsPrinted printed;
    for (std::size_t i = 0; i < planned.size(); ++i) {
        if (i > 0 && i % perPage == 0) device.newPage();
        if (i % perPage == 0) {
            CutMarks(painter, grid, columns, rows);
            ++printed.pages;
        }
        const int slot = static_cast<int>(i % perPage);
        cards.Draw(planned[i], grid + QPointF(Mm((slot % columns) * CardWidthMm),
                                              Mm((slot / columns) * CardHeightMm)));
        progress.Advance(qint64(i) + 1);
    }
    printed.cards = static_cast<int>(planned.size());
    if (!painter.end()) Fail(QStringLiteral("Cannot finish printing the spell cards."));
    return printed;
}

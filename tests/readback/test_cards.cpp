// SPDX-License-Identifier: GPL-3.0-or-later
// tw-library cards, checked with the PDF tools a user has: pages, the text on
// each card and where it lies, text sizes, embedded fonts, continuation
// cards, backs behind their fronts, and cut marks only where cards are.
#include "QStringPrinter.h"

#include "exchange/ExchangeWriter.h"

#include <QFile>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Where the cards lie on A4: three by three, centred.
constexpr double CardWMm = 63.0;
constexpr double CardHMm = 88.0;
constexpr double GridLeftMm = (210.0 - 3 * CardWMm) / 2;
constexpr double GridTopMm = (297.0 - 3 * CardHMm) / 2;
// pdftotext boxes a word by its font's ascent and descent, 1.164 em in
// DejaVu Sans, so a box's height tells the text's size.
constexpr double EmHeight = 1.164;
constexpr double PointMm = 25.4 / 72;

// A word as pdftotext finds it: its page (from 1), its box in millimetres.
struct Word {
    int page = 0;
    QRectF box;
    QString text;
};

// The slot a word lies in on its page, from 0, row by row.
int SlotOf(const Word& word) {
    const QPointF centre = word.box.center();
    return int((centre.y() - GridTopMm) / CardHMm) * 3 + int((centre.x() - GridLeftMm) / CardWMm);
}

// The words of one card in reading order: line by line, each from the left.
QString TextOf(std::vector<Word> words) {
    std::sort(words.begin(), words.end(),
              [](const Word& a, const Word& b) { return a.box.top() < b.box.top(); });
    QStringList lines;
    for (std::size_t i = 0; i < words.size();) {
        std::size_t end = i;
        while (end < words.size() && words[end].box.top() < words[i].box.top() + 1.0) ++end;
        std::sort(words.begin() + qsizetype(i), words.begin() + qsizetype(end),
                  [](const Word& a, const Word& b) { return a.box.left() < b.box.left(); });
        QStringList line;
        for (; i < end; ++i) line << words[i].text;
        lines << line.join(u' ');
    }
    return lines.join(u' ');
}

double PointsOf(const Word& word) { return word.box.height() / PointMm / EmHeight; }

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun run(const QString& program, const QStringList& args) {
    const QString path =
        program.startsWith(u'/') ? program : QStandardPaths::findExecutable(program);
    EXPECT_FALSE(path.isEmpty()) << program.toStdString() << " is missing (poppler-utils)";
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");  // the cards never need one
    env.remove("QT_QPA_PLATFORM");
    // The cards' places are worked out for A4 unless --page says otherwise.
    env.remove("PAPERSIZE");
    env.insert("PAPERCONF", "/nonexistent/papersize");
    p.setProcessEnvironment(env);
    p.start(path, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

QString words(const QString& text) { return text.simplified(); }

TW_SpellRef spell(int n, const QString& description) {
    auto s = std::make_shared<TW_Spell>();
    s->Set_Spell_Name(QStringLiteral("Card Spell %1").arg(n, 2, 10, QChar(u'0')));
    s->Set_Spell_Level(QString::number(n % 9 + 1));
    s->Set_Spell_Casting_Time(QStringLiteral("1"));
    s->Set_Spell_Casting_Time_Type(QStringLiteral("Round(s)"));
    s->Set_Spell_Range(QStringLiteral("30 yards"));
    s->Set_Spell_Duration(QStringLiteral("1 turn"));
    s->Set_Spell_Area_of_Effect(QStringLiteral("One creature"));
    s->Set_Spell_Components(QStringLiteral("V,S"));
    s->Set_Spell_Saving_Throw(QStringLiteral("Neg."));
    s->Set_Spell_Author(QStringLiteral("Aldric Venn"));
    s->Set_Spell_Description(description);
    s->Set_Spell_Schools_Collection(std::make_shared<QStringList>(QStringList{"Abjuration"}));
    return s;
}

QString shortDescription(int n) {
    return QStringLiteral("Spell %1 wards its caster.\r\nIts second line.").arg(n);
}

// "word1 word2 ...": each word tells where it stood.
QString numberedWords(int count) {
    QStringList text;
    for (int i = 1; i <= count; ++i) text << QStringLiteral("word%1").arg(i);
    return text.join(u' ');
}

// A description far longer than one card holds.
QString longDescription() { return numberedWords(400); }

// Capital letters without a blank, in no repeating order, so that a line
// left out, doubled or moved changes what the cards read.
QString unbrokenText(int length) {
    QString text;
    quint32 state = 24;
    for (int i = 0; i < length; ++i) {
        state = state * 1664525u + 1013904223u;
        text += QChar(u'A' + int(state >> 16) % 26);
    }
    return text;
}

// A gray page image from pdftoppm, drawn without smoothing so that a thin
// line is a dark pixel wherever it runs.
struct GrayPage {
    int width = 0;
    int height = 0;
    QByteArray pixels;  // one byte a pixel, row by row
    double dotsPerMm = 0;
    bool Dark(int x, int y) const {
        return static_cast<unsigned char>(pixels[y * width + x]) < 128;
    }
};

GrayPage renderPage(const QString& pdf, int page, const QString& prefix, int dpi) {
    const QString number = QString::number(page);
    const ToolRun r = run("pdftoppm", {"-f", number, "-l", number, "-r", QString::number(dpi),
                                       "-gray", "-aaVector", "no", "-singlefile", pdf, prefix});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile image(prefix + ".pgm");
    EXPECT_TRUE(image.open(QIODevice::ReadOnly));
    const QByteArray bytes = image.readAll();
    // P5, width, height, maximum, then the pixels.
    const QList<QByteArray> header = bytes.left(64).split('\n');
    EXPECT_EQ(header.value(0), "P5");
    const QList<QByteArray> size = header.value(1).split(' ');
    GrayPage gray{size.value(0).toInt(), size.value(1).toInt(), {}, dpi / 25.4};
    gray.pixels = bytes.right(qsizetype(gray.width) * gray.height);
    return gray;
}

class Cards : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString SpellFile(const TW_SpellCollection& spells) {
        const QString path = dir.filePath("cards.spel");
        ExchangeWriter::Save(path, ExchangeWriter().SpellFile(spells));
        return path;
    }
    ToolRun RunCards(const QString& file, bool letter = false, const QStringList& options = {}) {
        QStringList args = QStringList{"cards", file, "-o", Pdf()} + options;
        if (letter)
            args << "--page"
                 << "letter";
        return run(QStringLiteral(TW_BIN_DIR "/tw-library"), args);
    }
    QString Pdf() const { return dir.filePath("cards.pdf"); }

    int Pages() {
        const QRegularExpression pagesLine(QStringLiteral("Pages:\\s+(\\d+)"));
        return pagesLine.match(QString::fromUtf8(run("pdfinfo", {Pdf()}).out)).captured(1).toInt();
    }
    // The text inside card slot `index` (from 0), as pdftotext finds it there.
    QString CardText(int index, bool letter) {
        const double paperW = letter ? 215.9 : 210.0;
        const double paperH = letter ? 279.4 : 297.0;
        const int slot = index % 9;
        const double x = (paperW - 3 * 63.0) / 2 + (slot % 3) * 63.0 + 0.5;
        const double y = (paperH - 3 * 88.0) / 2 + (slot / 3) * 88.0 + 0.5;
        const auto pt = [](double mm) { return QString::number(qRound(mm / 25.4 * 72)); };
        const QString page = QString::number(index / 9 + 1);
        return QString::fromUtf8(
            run("pdftotext", {"-f", page, "-l", page, "-r", "72", "-x", pt(x), "-y", pt(y), "-W",
                              pt(62), "-H", pt(87), Pdf(), "-"})
                .out);
    }

    // Every word of the PDF, from pdftotext -bbox.
    std::vector<Word> WordBoxes() {
        const ToolRun r = run("pdftotext", {"-bbox", Pdf(), "-"});
        QXmlStreamReader xml(r.out);
        std::vector<Word> found;
        int page = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            if (xml.name() == u"page") ++page;
            if (xml.name() != u"word") continue;
            const QXmlStreamAttributes a = xml.attributes();
            const QPointF topLeft(a.value("xMin").toDouble(), a.value("yMin").toDouble());
            const QPointF bottomRight(a.value("xMax").toDouble(), a.value("yMax").toDouble());
            found.push_back(
                {page, QRectF(topLeft * PointMm, bottomRight * PointMm), xml.readElementText()});
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        return found;
    }
    // The words of each card of a PDF of fronts only, by the card's place in the deck.
    std::vector<std::vector<Word>> WordsByCard() {
        std::vector<std::vector<Word>> byCard;
        for (const Word& word : WordBoxes()) {
            const std::size_t card = std::size_t((word.page - 1) * 9 + SlotOf(word));
            if (byCard.size() <= card) byCard.resize(card + 1);
            byCard[card].push_back(word);
        }
        return byCard;
    }

    QTemporaryDir dir;
};

struct PageCase {
    friend void PrintTo(const PageCase& c, std::ostream* os) {
        *os << c.cards << " cards on " << (c.letter ? "Letter" : "A4");
    }
    int cards;
    int pages;
    bool letter = false;
};

class PageCounts : public Cards, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageCounts, NineCardsAPageEachWithItsNameAndDescription) {
    const PageCase& c = GetParam();
    TW_SpellCollection spells;
    for (int n = 1; n <= c.cards; ++n) spells.push_back(spell(n, shortDescription(n)));
    const ToolRun r = RunCards(SpellFile(spells), c.letter);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(Pages(), c.pages);
    for (int n = 1; n <= c.cards; ++n) {
        const QString text = words(CardText(n - 1, c.letter));
        EXPECT_TRUE(text.contains(spells[n - 1]->Fetch_Spell_Name())) << text.toStdString();
        EXPECT_TRUE(text.contains(words(shortDescription(n)))) << text.toStdString();
        EXPECT_TRUE(text.contains("1 Round(s)")) << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cards, PageCounts,
                         ::testing::Values(PageCase{.cards = 1, .pages = 1},
                                           PageCase{.cards = 9, .pages = 1},
                                           PageCase{.cards = 10, .pages = 2},
                                           PageCase{.cards = 20, .pages = 3},
                                           PageCase{.cards = 10, .pages = 2, .letter = true}));

TEST_F(Cards, FontsAreEmbedded) {
    ASSERT_EQ(RunCards(SpellFile({spell(1, shortDescription(1))})).exitCode, 0);
    const QStringList lines =
        QString::fromUtf8(run("pdffonts", {Pdf()}).out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 2);  // a heading, a rule, then one line a font
    for (const QString& line : lines.mid(2)) {
        const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 7) << line.toStdString();
        EXPECT_EQ(columns[columns.size() - 5], "yes") << line.toStdString();  // emb
    }
}

TEST_F(Cards, ALongDescriptionContinuesOnTheNextCard) {
    const ToolRun r =
        RunCards(SpellFile({spell(1, longDescription()), spell(2, shortDescription(2))}));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QString description;
    int card = 0;
    for (;; ++card) {
        const QString text = words(CardText(card, false));
        if (text.contains("Card Spell 02")) break;
        ASSERT_LT(card, 9) << "the second spell's card is missing";
        if (card > 0) {
            EXPECT_TRUE(text.contains("Card Spell 01 (continued)")) << text.toStdString();
        }
        // The description is what follows the last stat line or the heading.
        const qsizetype start = text.indexOf("word");
        ASSERT_GE(start, 0) << text.toStdString();
        const qsizetype end = text.lastIndexOf(QRegularExpression("word\\d+"));
        description +=
            text.mid(start, text.indexOf(u' ', end) < 0 ? -1 : text.indexOf(u' ', end) - start) +
            u' ';
    }
    EXPECT_GE(card, 2);
    EXPECT_EQ(words(description), longDescription());
}

TEST_F(Cards, ARenderedPageIsNotBlank) {
    ASSERT_EQ(RunCards(SpellFile({spell(1, shortDescription(1))})).exitCode, 0);
    const GrayPage gray = renderPage(Pdf(), 1, dir.filePath("page"), 30);
    const qsizetype pixels = qsizetype(gray.width) * gray.height;
    ASSERT_GT(pixels, 0);
    qsizetype dark = 0;
    for (int y = 0; y < gray.height; ++y)
        for (int x = 0; x < gray.width; ++x) dark += gray.Dark(x, y);
    EXPECT_GT(dark, pixels / 500) << dark << " dark pixels of " << pixels;
}

// Large cards are A6, four to an A4 page, their type a seventh larger.
TEST_F(Cards, LargeCardsFourToAPageOfA4) {
    TW_SpellCollection spells;
    for (int n = 1; n <= 5; ++n) spells.push_back(spell(n, shortDescription(n)));
    const ToolRun r = RunCards(SpellFile(spells), false, {"--card-size", "large"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Wrote 5 cards of 5 spells on 2 pages")) << r.out.toStdString();
    std::set<std::tuple<int, int, int>> places;
    std::vector<double> sizes;
    for (const Word& word : WordBoxes()) {
        if (word.text == u"Card") {
            places.emplace(word.page, int(word.box.center().x() / 105),
                           int(word.box.center().y() / 148.5));
        }
        if (word.text == u"wards") sizes.push_back(PointsOf(word));
    }
    EXPECT_EQ(places, (std::set<std::tuple<int, int, int>>{
                          {1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}, {2, 0, 0}}));
    ASSERT_EQ(sizes.size(), 5u);
    for (const double size : sizes) EXPECT_NEAR(size, 8.0, 0.1);
}

// The description's lengths around what a card holds. The card's first
// lines end where the first card of a very long description ends, so a
// description of just those words fills the card exactly. A few lines more
// are set smaller to fit; more than that carry on to a second card.
enum class Length {
    Short,
    ExactlyFull,
    JustOver,
    ThreeLinesOver,
    SixLinesOver,
    CrowdedFourLinesOver,
    VeryLong,
    HugeWord,
    LongUnbroken
};

struct LengthCase {
    friend void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.title; }
    const char* title;
    Length length;
    int cards;    // the spell's cards; 0 for three or more
    bool fitted;  // set smaller than the usual size
};

class DescriptionLengths : public Cards, public ::testing::WithParamInterface<LengthCase> {
protected:
    // The spell under test, with a book, a page, a frequency and the unit
    // that exchange files spell "Hours(s)".
    // Crowded, every figure runs to its most lines, which leaves the first
    // card little room and setting it smaller gains too little.
    static TW_SpellRef Labelled(const QString& description, bool crowded = false) {
        const TW_SpellRef s = spell(1, description);
        if (crowded) {
            const QString most = QStringLiteral(
                "as far as the caster can see in any weather, by day or night, and beyond");
            s->Set_Spell_Range(most);
            s->Set_Spell_Duration(most);
            s->Set_Spell_Area_of_Effect(most);
            s->Set_Spell_Components(most);
            s->Set_Spell_Name(
                QStringLiteral("Card Spell 01, the Long-Named Ward of the Eastern Gate"));
        }
        s->Set_Spell_Book_Number(QStringLiteral("2"));
        s->Set_Spell_Page_Number(QStringLiteral("114"));
        s->Set_Spell_Frequency(QStringLiteral("Rare"));
        s->Set_Spell_Casting_Time_Type(QStringLiteral("Hours(s)"));
        s->Set_Spell_Saving_Throw(QStringLiteral("  "));
        return s;
    }
    // The numbered words the spell's first card holds, and its lines.
    struct FullCard {
        int words = 0;
        int lines = 0;
    };
    FullCard WordsOnAFullCard(bool crowded = false) {
        EXPECT_EQ(RunCards(SpellFile({Labelled(longDescription(), crowded)})).exitCode, 0);
        const std::vector<std::vector<Word>> byCard = WordsByCard();
        FullCard full;
        for (const Word& word : byCard.at(0)) full.words += numbered.match(word.text).hasMatch();
        full.lines = LinesOf(byCard.at(0));
        return full;
    }
    // Numbered words to fill the first card and lines more.
    QString LinesOver(int lines, bool crowded = false) {
        const FullCard full = WordsOnAFullCard(crowded);
        return numberedWords(full.words + lines * full.words / std::max(full.lines, 1));
    }
    QString DescriptionOf(Length length) {
        switch (length) {
            case Length::Short:
                return numberedWords(3);
            case Length::ExactlyFull:
                return numberedWords(WordsOnAFullCard().words);
            case Length::JustOver:
                return numberedWords(WordsOnAFullCard().words + 1);
            case Length::ThreeLinesOver:
                return LinesOver(3);
            case Length::SixLinesOver:
                return LinesOver(6);
            case Length::CrowdedFourLinesOver:
                return LinesOver(4, true);
            case Length::VeryLong:
                return longDescription();
            case Length::HugeWord:
                return QString(3000, u'X');
            case Length::LongUnbroken:
                return unbrokenText(20000);
        }
        return {};
    }

    // A description's words; nothing else on these cards is all capitals.
    const QRegularExpression numbered{QStringLiteral("^(word\\d+|[A-Z]+)$")};

    // The lines of description on a card.
    int LinesOf(const std::vector<Word>& card) const {
        std::set<long> tops;
        for (const Word& word : card) {
            if (numbered.match(word.text).hasMatch()) tops.insert(std::lround(word.box.top() * 4));
        }
        return int(tops.size());
    }
};

TEST_P(DescriptionLengths, FittedOrCarriedOverNumberedCards) {
    const LengthCase& c = GetParam();
    const QString description = DescriptionOf(c.length);
    const bool crowded = c.length == Length::CrowdedFourLinesOver;
    // The second spell has no book, page or frequency, so no labels for them.
    const ToolRun r = RunCards(
        SpellFile({Labelled(description, crowded), spell(2, QStringLiteral("Companion text."))}));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    const std::vector<std::vector<Word>> byCard = WordsByCard();
    const auto secondsCard = std::find_if(byCard.begin(), byCard.end(), [](const auto& words) {
        return TextOf(words).contains(QStringLiteral("Card Spell 02"));
    });
    ASSERT_NE(secondsCard, byCard.end());
    const int count = int(secondsCard - byCard.begin());
    if (c.cards > 0) {
        EXPECT_EQ(count, c.cards);
    } else {
        EXPECT_GE(count, 3);
    }
    EXPECT_TRUE(
        r.out.startsWith(QStringLiteral("Wrote %1 cards of 2 spells").arg(count + 1).toUtf8()))
        << r.out.toStdString();

    QString carried;
    std::vector<double> descriptionSizes;
    const QRegularExpression cardNumber(QStringLiteral("^\\d+/\\d+$"));
    for (int i = 0; i < count; ++i) {
        QStringList numbers;
        for (const Word& word : byCard[std::size_t(i)]) {
            if (cardNumber.match(word.text).hasMatch()) numbers << word.text;
            if (numbered.match(word.text).hasMatch()) {
                carried += word.text;
                descriptionSizes.push_back(PointsOf(word));
            }
        }
        EXPECT_EQ(numbers, count > 1 ? QStringList{QStringLiteral("%1/%2").arg(i + 1).arg(count)}
                                     : QStringList{})
            << "card " << i;
        EXPECT_TRUE(TextOf(byCard[std::size_t(i)]).contains("Book 2, p. 114")) << "card " << i;
    }
    EXPECT_EQ(carried, QString(description).remove(u' '));

    const QString front = TextOf(byCard[0]);
    EXPECT_TRUE(front.contains("Casting time 1 Hour(s)")) << front.toStdString();
    EXPECT_TRUE(front.contains("Frequency Rare")) << front.toStdString();
    // A figure without a value takes no room.
    EXPECT_FALSE(front.contains("Saving throw")) << front.toStdString();
    EXPECT_FALSE(front.contains(QChar(0x2014))) << front.toStdString();
    const QString companion = TextOf(*secondsCard);
    for (const char* label : {"Book", "p.", "Frequency", "/"})
        EXPECT_FALSE(companion.contains(label)) << label << " in " << companion.toStdString();

    // A description at one size on all its cards: the usual one, or a little
    // smaller where that saves a card; nothing on a card below 6.5 points.
    const auto companionWord =
        std::find_if(secondsCard->begin(), secondsCard->end(),
                     [](const Word& word) { return word.text == u"Companion"; });
    ASSERT_NE(companionWord, secondsCard->end());
    ASSERT_FALSE(descriptionSizes.empty());
    for (const double size : descriptionSizes) ASSERT_NEAR(size, descriptionSizes.front(), 0.01);
    if (c.fitted) {
        EXPECT_LT(descriptionSizes.front(), PointsOf(*companionWord) - 0.2);
    } else {
        EXPECT_NEAR(descriptionSizes.front(), PointsOf(*companionWord), 0.01);
    }
    // A continued card is never left with a line or two.
    for (int i = 1; i < count; ++i) EXPECT_GE(LinesOf(byCard[std::size_t(i)]), 5) << "card " << i;
    double smallest = 100;
    for (const auto& words : byCard)
        for (const Word& word : words) smallest = std::min(smallest, PointsOf(word));
    EXPECT_GE(smallest, 6.5 - 0.1);  // the font's metrics are rounded in the PDF
}

INSTANTIATE_TEST_SUITE_P(
    Cards, DescriptionLengths,
    ::testing::Values(LengthCase{"Short", Length::Short, 1, false},
                      LengthCase{"ExactlyFull", Length::ExactlyFull, 1, false},
                      LengthCase{"JustOver", Length::JustOver, 1, true},
                      LengthCase{"ThreeLinesOver", Length::ThreeLinesOver, 1, true},
                      LengthCase{"SixLinesOver", Length::SixLinesOver, 2, false},
                      LengthCase{"CrowdedFourLinesOver", Length::CrowdedFourLinesOver, 2, false},
                      LengthCase{"VeryLong", Length::VeryLong, 0, false},
                      LengthCase{"HugeWord", Length::HugeWord, 0, false},
                      LengthCase{"LongUnbroken", Length::LongUnbroken, 0, false}),
    [](const auto& param) { return std::string(param.param.title); });

// Each page of fronts is followed by its backs, each behind its front once
// the sheet is turned: over a side for long-edge printing (left and right
// swap), over the top for short-edge printing (top and bottom swap).
struct DuplexCase {
    friend void PrintTo(const DuplexCase& c, std::ostream* os) { *os << c.title; }
    const char* title;
    QStringList options;
    int cards;
    bool overASide;
    int pages;
};

class Backs : public Cards, public ::testing::WithParamInterface<DuplexCase> {};

TEST_P(Backs, EachBackLiesBehindItsFront) {
    const DuplexCase& c = GetParam();
    TW_SpellCollection spells;
    for (int n = 1; n <= c.cards; ++n) spells.push_back(spell(n, QStringLiteral("A short ward.")));
    const ToolRun r = RunCards(SpellFile(spells), false, c.options);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Wrote %1 cards of %1 spells on %2 pages")
                                     .arg(c.cards)
                                     .arg(c.pages)
                                     .toUtf8()))
        << r.out.toStdString();
    EXPECT_EQ(Pages(), c.pages);

    const std::vector<Word> words = WordBoxes();
    for (int n = 1; n <= c.cards; ++n) {
        // The name's number is on the card's front and on its back, nowhere else.
        const QString number = QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
        std::vector<Word> found;
        std::copy_if(words.begin(), words.end(), std::back_inserter(found),
                     [&](const Word& word) { return word.text == number; });
        ASSERT_EQ(found.size(), 2u) << number.toStdString();
        const Word& front = found[0];
        const Word& back = found[1];
        EXPECT_EQ(front.page % 2, 1) << number.toStdString();
        EXPECT_EQ(back.page, front.page + 1) << number.toStdString();
        const int row = SlotOf(front) / 3;
        const int column = SlotOf(front) % 3;
        EXPECT_EQ(SlotOf(back), c.overASide ? row * 3 + (2 - column) : (2 - row) * 3 + column)
            << number.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cards, Backs,
    ::testing::Values(DuplexCase{"LongEdgeByDefault", {"--backs"}, 4, true, 2},
                      DuplexCase{"ShortEdge", {"--backs", "--duplex", "short"}, 4, false, 2},
                      DuplexCase{
                          "LongEdgeOnTwoSheets", {"--backs", "--duplex", "long"}, 10, true, 4}),
    [](const auto& param) { return std::string(param.param.title); });

// Cut marks stand beside the printed cards only: nothing is drawn further
// out than a mark reaches (5 mm), and the marks are there.
struct MarksCase {
    friend void PrintTo(const MarksCase& c, std::ostream* os) { *os << c.title; }
    const char* title;
    QStringList options;
    int cards;
    int page;
    QList<int> filled;  // the slots with cards on that page
};

class CutMarks : public Cards, public ::testing::WithParamInterface<MarksCase> {};

TEST_P(CutMarks, OnlyBesideThePrintedCards) {
    const MarksCase& c = GetParam();
    TW_SpellCollection spells;
    for (int n = 1; n <= c.cards; ++n) spells.push_back(spell(n, shortDescription(n)));
    ASSERT_EQ(RunCards(SpellFile(spells), false, c.options).exitCode, 0);
    const GrayPage gray = renderPage(Pdf(), c.page, dir.filePath("marks"), 72);
    ASSERT_GT(gray.width * gray.height, 0);

    QRectF cardsMm;
    for (const int slot : c.filled) {
        cardsMm |= QRectF(GridLeftMm + (slot % 3) * CardWMm, GridTopMm + (slot / 3) * CardHMm,
                          CardWMm, CardHMm);
    }
    const QRectF reach = cardsMm.adjusted(-5.5, -5.5, 5.5, 5.5);
    const QRectF outlines = cardsMm.adjusted(-0.8, -0.8, 0.8, 0.8);
    int beyond = 0;
    int marks = 0;
    for (int y = 0; y < gray.height; ++y) {
        for (int x = 0; x < gray.width; ++x) {
            if (!gray.Dark(x, y)) continue;
            const QPointF mm((x + 0.5) / gray.dotsPerMm, (y + 0.5) / gray.dotsPerMm);
            beyond += !reach.contains(mm);
            marks += reach.contains(mm) && !outlines.contains(mm);
        }
    }
    EXPECT_EQ(beyond, 0);
    EXPECT_GT(marks, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, CutMarks,
    ::testing::Values(MarksCase{"OneRowOfFronts", {}, 3, 1, {0, 1, 2}},
                      MarksCase{"ABackLongEdge", {"--backs"}, 1, 2, {2}},
                      MarksCase{"ABackShortEdge", {"--backs", "--duplex", "short"}, 1, 2, {6}}),
    [](const auto& param) { return std::string(param.param.title); });

TEST_F(Cards, AnEmptyFileIsRefused) {
    const ToolRun r = RunCards(SpellFile({}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("no spells")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(Pdf()));
}

}  // namespace

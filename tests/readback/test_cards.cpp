// SPDX-License-Identifier: GPL-3.0-or-later
// tw-library cards, checked with the PDF tools a user has: pages, the text on
// each card, embedded fonts, continuation cards and a page that is not blank.
#include "QStringPrinter.h"

#include "exchange/ExchangeWriter.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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

// A description far longer than one card holds, even at the smallest size.
QString longDescription() {
    QString text;
    for (int i = 1; i <= 400; ++i) text += QStringLiteral("word%1 ").arg(i);
    return text.trimmed();
}

class Cards : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString spellFile(const TW_SpellCollection& spells) {
        const QString path = dir.filePath("cards.spel");
        ExchangeWriter::Save(path, ExchangeWriter().SpellFile(spells));
        return path;
    }
    ToolRun cards(const QString& file, bool letter = false) {
        QStringList args = {"cards", file, "-o", pdf()};
        if (letter)
            args << "--page"
                 << "letter";
        return run(QStringLiteral(TW_BIN_DIR "/tw-library"), args);
    }
    QString pdf() const { return dir.filePath("cards.pdf"); }

    int pages() {
        const QRegularExpression pagesLine(QStringLiteral("Pages:\\s+(\\d+)"));
        return pagesLine.match(QString::fromUtf8(run("pdfinfo", {pdf()}).out)).captured(1).toInt();
    }
    // The text inside card slot `index` (from 0), as pdftotext finds it there.
    QString cardText(int index, bool letter) {
        const double paperW = letter ? 215.9 : 210.0;
        const double paperH = letter ? 279.4 : 297.0;
        const int slot = index % 9;
        const double x = (paperW - 3 * 63.0) / 2 + (slot % 3) * 63.0 + 0.5;
        const double y = (paperH - 3 * 88.0) / 2 + (slot / 3) * 88.0 + 0.5;
        const auto pt = [](double mm) { return QString::number(qRound(mm / 25.4 * 72)); };
        const QString page = QString::number(index / 9 + 1);
        return QString::fromUtf8(
            run("pdftotext", {"-f", page, "-l", page, "-r", "72", "-x", pt(x), "-y", pt(y), "-W",
                              pt(62), "-H", pt(87), pdf(), "-"})
                .out);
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
    const ToolRun r = cards(spellFile(spells), c.letter);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(pages(), c.pages);
    for (int n = 1; n <= c.cards; ++n) {
        const QString text = words(cardText(n - 1, c.letter));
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
    ASSERT_EQ(cards(spellFile({spell(1, shortDescription(1))})).exitCode, 0);
    const QStringList lines =
        QString::fromUtf8(run("pdffonts", {pdf()}).out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 2);  // a heading, a rule, then one line a font
    for (const QString& line : lines.mid(2)) {
        const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 7) << line.toStdString();
        EXPECT_EQ(columns[columns.size() - 5], "yes") << line.toStdString();  // emb
    }
}

TEST_F(Cards, ALongDescriptionContinuesOnTheNextCard) {
    const ToolRun r =
        cards(spellFile({spell(1, longDescription()), spell(2, shortDescription(2))}));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QString description;
    int card = 0;
    for (;; ++card) {
        const QString text = words(cardText(card, false));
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
    ASSERT_EQ(cards(spellFile({spell(1, shortDescription(1))})).exitCode, 0);
    const QString prefix = dir.filePath("page");
    ASSERT_EQ(run("pdftoppm", {"-r", "30", "-gray", "-singlefile", pdf(), prefix}).exitCode, 0);
    QFile image(prefix + ".pgm");
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    const QByteArray bytes = image.readAll();
    // P5, width, height, maximum, then one byte a pixel.
    const QList<QByteArray> header = bytes.left(64).split('\n');
    ASSERT_EQ(header.value(0), "P5");
    const QList<QByteArray> size = header.value(1).split(' ');
    const qsizetype pixels = size.value(0).toInt() * size.value(1).toInt();
    ASSERT_GT(pixels, 0);
    const QByteArray data = bytes.right(pixels);
    qsizetype dark = 0;
    for (const char b : data) dark += static_cast<unsigned char>(b) < 128;
    EXPECT_GT(dark, pixels / 500) << dark << " dark pixels of " << pixels;
}

TEST_F(Cards, AnEmptyFileIsRefused) {
    const ToolRun r = cards(spellFile({}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("no spells")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf()));
}

}  // namespace

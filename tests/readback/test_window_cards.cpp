// SPDX-License-Identifier: GPL-3.0-or-later
// File, Print Spell Cards in the window: the checked spells of the shown file
// through the print dialog (answered here as a person printing to a PDF file
// would), on the system's paper unless another is chosen there, the result in
// status panel 2.
#include "WindowFixture.h"

#include "ui/toolkit/ModalAnswers.h"
#include "ui/toolkit/StatusBar.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Finds the tool on PATH, waits up to 30 seconds for it, and returns its standard output decoded
// as UTF-8; standard error is discarded. If the tool cannot be found, the wait fails the
// expectation and the result is empty.
QString Tool(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(tool), args);
    EXPECT_TRUE(p.waitForFinished(30000)) << tool.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// pdfinfo's "Page size:" as "612 x 792".
QString PageSize(const QString& pdf) {
    // Returns an empty string when pdfinfo prints no line matching the pattern.
    return QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+ x [\\d.]+) pts"))
        .match(Tool(QStringLiteral("pdfinfo"), {pdf}))
        .captured(1);
}

struct PrintCase {
    friend void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.title; }
    const char* title;
    // When true, every row is unchecked through the pop-up menu; otherwise only row 2 is
    // unchecked.
    bool uncheckAll = false;
    const char* answer = "cards.pdf";  // in the test's folder; nullptr: Cancel
    const char* papersize = "";        // the system's paper (PAPERCONF's word)
    // With nullopt the dialog keeps the paper it opened with; otherwise the answer picks this
    // paper in the dialog.
    std::optional<QPageSize::PageSizeId> chosenPaper = std::nullopt;
    bool backs = false;  // the dialog's "Print card backs"
    bool large = false;  // and its "Large cards"
    // Status panel 2 afterwards; nullptr: as it was before.
    const char* panel = nullptr;
    // Each expected text must appear within the message at the same position, in the order the
    // messages were raised.
    QStringList messages = {};
    // When this is empty, no PDF may exist afterwards.
    QStringList printed = {};  // names found in the PDF
    const char* size = "";     // its page size in points
    // The page count as pdfinfo reports it.
    int pages = 1;
    // Print answers still queued after the command, that is, the dialogs it never opened because
    // it refused beforehand.
    int unansweredDialogs = 0;
};

class PrintCards : public WindowFixture, public ::testing::WithParamInterface<PrintCase> {
protected:
    // PAPERCONF is cleared so that tests running later in the same process see the system's paper
    // again.
    void TearDown() override {
        qunsetenv("PAPERCONF");
        WindowFixture::TearDown();
    }
};

TEST_P(PrintCards, CheckedSpellsThroughThePrintDialog) {
    const PrintCase& c = GetParam();
    // The temporary folder holds both the papersize file and the PDF, and is removed when the test
    // ends.
    QTemporaryDir folder;
    QFile conf(folder.filePath("papersize"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write(c.papersize);
    conf.close();
    // PAPERSIZE is unset so that a value from the environment running the tests cannot name the
    // paper in place of this file.
    qputenv("PAPERCONF", conf.fileName().toLocal8Bit());
    qunsetenv("PAPERSIZE");

    StartWindow(Example("Arcane.spel"));
    ASSERT_EQ(RowTexts().size(), 5);
    if (c.uncheckAll) {
        Choose("PopUp_UnCheck");
    } else {
        // Leaves the four names of Checked; the PDF check below confirms that the unchecked row
        // was not printed.
        ClickCheckBox(2);  // Whisper of Thorns stays out
    }
    // A cancelled case gets an empty path, for which QFile::exists is false, matching its empty
    // printed list.
    const QString path = c.answer ? folder.filePath(c.answer) : QString();
    if (c.answer) {
        // The answer's choice field ticks "Print card backs" and secondChoice ticks "Large cards",
        // as the case's comments name them.
        ModalAnswers::QueuePrint(
            {.pdfPath = path, .paper = c.chosenPaper, .choice = c.backs, .secondChoice = c.large});
    } else {
        ModalAnswers::QueuePrintCancel();
    }
    // What an earlier command left there, which a cancel leaves standing.
    const QString panelBefore = QStringLiteral("Imported 5 spells");
    // A known text is placed in panel 2 so the test can tell whether the command replaced it or
    // left it alone.
    Control<StatusBar>("SB")->SetPanelText(2, panelBefore);
    Choose("Menu_File_Print_Cards");

    QStringList messages;
    // Taking the messages empties the queue, so no later case sees them.
    for (const ModalAnswers::Message& m : ModalAnswers::TakeMessages()) messages.append(m.text);
    EXPECT_EQ(messages.size(), c.messages.size()) << messages.join(" / ").toStdString();
    // Comparing only up to the shorter count keeps a count mismatch, already reported above, from
    // indexing past the end.
    for (qsizetype i = 0; i < std::min(messages.size(), c.messages.size()); ++i)
        EXPECT_TRUE(messages[i].contains(c.messages[i])) << messages[i].toStdString();
    EXPECT_EQ(Panel(2), c.panel ? QString::fromUtf8(c.panel) : panelBefore);
    EXPECT_TRUE(PointersAtDefault(*window));
    // Zero whenever the dialog opened and used its queued answer.
    EXPECT_EQ(ModalAnswers::QueuedPrintAnswers(), c.unansweredDialogs);
    EXPECT_EQ(ModalAnswers::UnexpectedDialogs(), 0);
    EXPECT_EQ(QFile::exists(path), !c.printed.isEmpty());
    if (!c.printed.isEmpty()) {
        // simplified() turns line breaks into single spaces, so a name wrapped across lines in the
        // PDF still matches.
        const QString text = Tool(QStringLiteral("pdftotext"), {path, "-"}).simplified();
        for (const QString& name : c.printed)
            EXPECT_TRUE(text.contains(name)) << name.toStdString();
        EXPECT_FALSE(text.contains("Whisper of Thorns"));
        EXPECT_EQ(PageSize(path), c.size);
        // The page count must be followed directly by a line end, so a count of 2 does not match a
        // PDF of 20 pages.
        EXPECT_TRUE(
            Tool(QStringLiteral("pdfinfo"), {path})
                .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\n").arg(c.pages))));
    }
    while (ModalAnswers::QueuedPrintAnswers() > 0) ModalAnswers::NextPrintAnswer();
}

// The rows left checked after row 2 is unchecked; every successful case expects all four in the
// PDF.
const QStringList Checked = {"Ember Lattice", "Gloom Ward", "Chorus of Bees", "Stone Lantern"};

// With backs, four cards take two pages, the fronts and then the backs. With large cards on A5,
// one card fits per page, so the same four cards take four pages. A refusal clears panel 2 to "",
// while a cancel leaves the earlier text standing and raises no message. When the system's paper
// is unknown or too small, or nothing is checked, the dialog never opens and its queued answer is
// left over.
INSTANTIATE_TEST_SUITE_P(
    Window, PrintCards,
    ::testing::Values(PrintCase{.title = "OnTheDefaultPaper",
                                .panel = "4 spell cards of 4 spells printed to cards.pdf",
                                .printed = Checked,
                                .size = "595 x 842"},
                      PrintCase{.title = "OnTheSystemsPaper",
                                .papersize = "# this machine\nletter\n",
                                .panel = "4 spell cards of 4 spells printed to cards.pdf",
                                .printed = Checked,
                                .size = "612 x 792"},
                      PrintCase{.title = "OnThePaperChosenInTheDialog",
                                .papersize = "letter\n",
                                .chosenPaper = QPageSize::A5,
                                .panel = "4 spell cards of 4 spells printed to cards.pdf",
                                .printed = Checked,
                                .size = "420 x 595"},
                      PrintCase{.title = "WithTheirBacks",
                                .backs = true,
                                .panel = "4 spell cards of 4 spells printed to cards.pdf",
                                .printed = Checked,
                                .size = "595 x 842",
                                .pages = 2},
                      // A5 holds four standard cards but one large card.
                      PrintCase{.title = "LargeCards",
                                .chosenPaper = QPageSize::A5,
                                .large = true,
                                .panel = "4 spell cards of 4 spells printed to cards.pdf",
                                .printed = Checked,
                                .size = "420 x 595",
                                .pages = 4},
                      PrintCase{.title = "PaperTooSmallForLargeCards",
                                .chosenPaper = QPageSize::A7,
                                .large = true,
                                .panel = "",
                                .messages = {"The page size 'A7' (74 x 105 mm) is too small for a "
                                             "card of 105 x 148 mm; a6 is the smallest paper "
                                             "that holds one."}},
                      PrintCase{.title = "CancelledSilently", .answer = nullptr},
                      PrintCase{.title = "UnwritableFolder",
                                .answer = "no-such-folder/cards.pdf",
                                .panel = "",
                                .messages = {"/no-such-folder/cards.pdf\": No such file or "
                                             "directory"}},
                      PrintCase{.title = "UnknownSystemPaper",
                                .papersize = "foolscap\n",
                                .panel = "",
                                .messages = {"papersize names the paper \"foolscap\""},
                                .unansweredDialogs = 1},
                      PrintCase{.title = "PaperTooSmallChosenInTheDialog",
                                .chosenPaper = QPageSize::A10,
                                .panel = "",
                                .messages = {"The page size 'A10' (26 x 37 mm) is too small for a "
                                             "card of 63 x 88 mm; a7 is the smallest paper that "
                                             "holds one."}},
                      PrintCase{.title = "SystemPaperTooSmall",
                                .papersize = "a10\n",
                                .panel = "",
                                .messages = {"The page size 'a10' (26 x 37 mm) is too small"},
                                .unansweredDialogs = 1},
                      PrintCase{.title = "NothingChecked",
                                .uncheckAll = true,
                                .panel = "",
                                .messages = {"No spells are checked"},
                                .unansweredDialogs = 1}),
    [](const auto& param) { return std::string(param.param.title); });

}  // namespace

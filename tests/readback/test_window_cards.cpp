// SPDX-License-Identifier: GPL-3.0-or-later
// File, Print Spell Cards in the window: the checked spells of the shown file
// to a PDF chosen in the save dialog, the result in status panel 2.
#include "WindowFixture.h"

#include "ui/toolkit/ModalAnswers.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStandardPaths::findExecutable("pdftotext"), {path, "-"});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

struct PrintCase {
    friend void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.title; }
    const char* title;
    bool uncheckAll = false;
    const char* answer = "cards.pdf";  // in the test's folder; nullptr: Cancel
    QString panel;
    QStringList messages = {};
    QStringList printed = {};  // names found in the PDF
    int unansweredDialogs = 0;
};

class PrintCards : public WindowFixture, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintCards, CheckedSpellsToTheChosenPdf) {
    const PrintCase& c = GetParam();
    QTemporaryDir folder;
    StartWindow(Example("Arcane.spel"));
    ASSERT_EQ(RowTexts().size(), 5);
    if (c.uncheckAll) {
        Choose("PopUp_UnCheck");
    } else {
        ClickCheckBox(2);  // Whisper of Thorns stays out
    }
    const QString path = c.answer ? folder.filePath(c.answer) : QString();
    if (c.answer) {
        ModalAnswers::QueueFileName(path);
    } else {
        ModalAnswers::QueueCancel();
    }
    Choose("Menu_File_Print_Cards");

    QStringList messages;
    for (const ModalAnswers::Message& m : ModalAnswers::TakeMessages()) messages.append(m.text);
    EXPECT_EQ(messages.size(), c.messages.size()) << messages.join(" / ").toStdString();
    for (qsizetype i = 0; i < std::min(messages.size(), c.messages.size()); ++i)
        EXPECT_TRUE(messages[i].startsWith(c.messages[i])) << messages[i].toStdString();
    EXPECT_EQ(Panel(2), c.panel);
    EXPECT_TRUE(PointersAtDefault(*window));
    EXPECT_EQ(ModalAnswers::QueuedFileAnswers(), c.unansweredDialogs);
    EXPECT_EQ(QFile::exists(path), !c.printed.isEmpty());
    if (!c.printed.isEmpty()) {
        const QString text = pdfText(path);
        for (const QString& name : c.printed)
            EXPECT_TRUE(text.contains(name)) << name.toStdString();
        EXPECT_FALSE(text.contains("Whisper of Thorns"));
    }
    while (ModalAnswers::QueuedFileAnswers() > 0) ModalAnswers::NextFileAnswer();
}

INSTANTIATE_TEST_SUITE_P(
    Window, PrintCards,
    ::testing::Values(PrintCase{.title = "Printed",
                                .panel = "4 spell cards of 4 spells printed to cards.pdf",
                                .printed = {"Ember Lattice", "Gloom Ward", "Chorus of Bees",
                                            "Stone Lantern"}},
                      PrintCase{.title = "Cancelled", .answer = nullptr, .panel = ""},
                      PrintCase{.title = "UnwritableFolder",
                                .answer = "no-such-folder/cards.pdf",
                                .panel = "",
                                .messages = {"Cannot write"}},
                      PrintCase{.title = "NothingChecked",
                                .uncheckAll = true,
                                .panel = "",
                                .messages = {"No spells are checked"},
                                .unansweredDialogs = 1}),
    [](const auto& param) { return std::string(param.param.title); });

}  // namespace

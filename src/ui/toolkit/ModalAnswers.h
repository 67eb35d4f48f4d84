// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPageSize>
#include <QString>

#include <functional>
#include <optional>

// The seam through which tests (and benchmarks) answer the toolkit's modal
// windows. While armed, MessageBox and FileOpenDialog show nothing: a message
// box is recorded and answered OK at once; a question is recorded like a
// message and takes the oldest queued answer, which must be of its kind (Yes or
// No; Save, Discard or Cancel; Replace, Leave or Cancel); a file-open dialog takes the
// oldest queued file answer; a print dialog the oldest queued print answer. A question or dialog
// with no answer queued is answered No or Cancel and counted as unexpected. So nothing ever waits
// for a person.
class ModalAnswers {
public:
    struct Message {
        QString title;
        QString text;
        // The application-wide or the parent window's pointer was the hourglass.
        bool underBusyPointer = false;
        // The button Enter presses: "OK", "Yes", "No", "Save" or "Replace".
        QString defaultButton;
    };

    // The answers to a question about changes not yet saved.
    enum class SaveAnswer { Save, Discard, Cancel };
    // The answers to a question about replacing stored spells that differ.
    enum class ReplaceAnswer { Replace, Leave, Cancel };

    // How a print dialog is answered: print to a PDF file, as a person would
    // choose "Print to File (PDF)" there.
    struct PrintAnswer {
        QString pdfPath;
        // The paper chosen in the dialog; none keeps the one it opened with.
        std::optional<QPageSize::PageSizeId> paper;
        bool choice = false;        // the dialog's own first check box
        bool secondChoice = false;  // and its second
        bool duplexShortSide = false;
    };

    // Arming (and disarming) forgets every queued answer and recorded message.
    static void Arm();
    static void Disarm();
    static bool IsArmed();

    // Next answers of the file-open dialog, oldest first.
    static void QueueFileName(const QString& path);
    static void QueueCancel();
    static int QueuedFileAnswers();

    // Next answers of the print dialog, oldest first.
    static void QueuePrint(const PrintAnswer& answer);
    static void QueuePrintCancel();
    static int QueuedPrintAnswers();

    // Next answers of questions, oldest first: true for Yes.
    static void QueueQuestionAnswer(bool yes);
    static void QueueSaveAnswer(SaveAnswer answer);
    static void QueueReplaceAnswer(ReplaceAnswer answer);
    // Every kind of answer, still queued.
    static int QueuedQuestionAnswers();

    // Run as each message box or question is recorded, until disarmed: a test
    // looks at what holds while it is shown.
    static void WhenShown(std::function<void()> watch);
    // Message boxes and questions shown since the last call, oldest first.
    static QList<Message> TakeMessages();
    // File and print dialogs and questions that found no queued answer.
    static int UnexpectedDialogs();

    // For the toolkit: record a message box; take the next file answer
    // (an empty optional means Cancel).
    static void RecordMessage(const Message& message);
    static std::optional<QString> NextFileAnswer();
    static bool NextQuestionAnswer();
    // Cancel, counted as unexpected, when no answer of its kind is next.
    static SaveAnswer NextSaveAnswer();
    static ReplaceAnswer NextReplaceAnswer();
    // The next print answer (an empty optional means Cancel).
    static std::optional<PrintAnswer> NextPrintAnswer();
};

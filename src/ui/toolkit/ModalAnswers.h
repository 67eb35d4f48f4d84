#pragma once

#include <QList>
#include <QString>

#include <optional>

// The seam through which tests (and benchmarks) answer the toolkit's modal
// windows. While armed, MessageBox and FileOpenDialog show nothing: a message
// box is recorded and answered OK at once; a file-open dialog takes the oldest
// queued answer, and with none queued it is cancelled and counted as
// unexpected. So nothing ever waits for a person.
class ModalAnswers {
public:
    struct Message {
        QString title;
        QString text;
    };

    // Arming (and disarming) forgets every queued answer and recorded message.
    static void Arm();
    static void Disarm();
    static bool IsArmed();

    // Next answers of the file-open dialog, oldest first.
    static void QueueFileName(const QString& path);
    static void QueueCancel();
    static int QueuedFileAnswers();

    // Message boxes shown since the last call, oldest first.
    static QList<Message> TakeMessages();
    // File-open dialogs that found no queued answer.
    static int UnexpectedDialogs();

    // For the toolkit: record a message box; take the next file answer
    // (an empty optional means Cancel).
    static void RecordMessage(const QString& title, const QString& text);
    static std::optional<QString> NextFileAnswer();
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/ModalAnswers.h"

#include <deque>

namespace {

// A queued file-dialog answer; when cancel is true the path is ignored.
struct FileAnswer {
    bool cancel;
    QString path;
};

// A queued answer to a question: Yes or No, an answer about unsaved changes,
// or one about replacing stored spells.
struct QuestionAnswer {
    // Each queued answer is of one kind: both optionals empty means Yes or No, and otherwise the
    // set one says which question it answers.
    bool yes = false;
    std::optional<ModalAnswers::SaveAnswer> save;
    std::optional<ModalAnswers::ReplaceAnswer> replace;
};

// All the seam's shared state: the armed flag, three answer queues, the recorded messages, the
// watch and the count of unanswered dialogs.
struct State {
    bool armed = false;
    std::deque<FileAnswer> fileAnswers;
    std::deque<QuestionAnswer> questionAnswers;
    // An empty optional for Cancel.
    std::deque<std::optional<ModalAnswers::PrintAnswer>> printAnswers;
    QList<ModalAnswers::Message> messages;
    std::function<void()> watch;
    // Counts the dialogs and questions that found no fitting answer queued.
    int unexpected = 0;
};

// One state for the whole program, made on first use.
State& Current() {
    static State s;
    return s;
}

}  // namespace

void ModalAnswers::Arm() {
    // Resetting first drops queued answers, recorded messages, the watch and the unexpected count
    // before arming.
    Current() = State{};
    Current().armed = true;
}

// The fresh state has armed false, so disarming forgets everything too.
void ModalAnswers::Disarm() { Current() = State{}; }

bool ModalAnswers::IsArmed() { return Current().armed; }

void ModalAnswers::QueueFileName(const QString& path) {
    Current().fileAnswers.push_back(FileAnswer{false, path});
}

void ModalAnswers::QueueCancel() { Current().fileAnswers.push_back(FileAnswer{true, QString()}); }

void ModalAnswers::QueueQuestionAnswer(bool yes) {
    // Both optionals left empty mark a plain Yes or No answer.
    Current().questionAnswers.push_back(QuestionAnswer{yes, std::nullopt, std::nullopt});
}

void ModalAnswers::QueueSaveAnswer(SaveAnswer answer) {
    Current().questionAnswers.push_back(QuestionAnswer{false, answer, std::nullopt});
}

void ModalAnswers::QueueReplaceAnswer(ReplaceAnswer answer) {
    Current().questionAnswers.push_back(QuestionAnswer{false, std::nullopt, answer});
}

void ModalAnswers::WhenShown(std::function<void()> watch) { Current().watch = std::move(watch); }

int ModalAnswers::QueuedQuestionAnswers() {
    return static_cast<int>(Current().questionAnswers.size());
}

void ModalAnswers::QueuePrint(const PrintAnswer& answer) {
    Current().printAnswers.emplace_back(answer);
}

// An empty optional in the queue stands for Cancel.
void ModalAnswers::QueuePrintCancel() { Current().printAnswers.emplace_back(std::nullopt); }

int ModalAnswers::QueuedPrintAnswers() { return static_cast<int>(Current().printAnswers.size()); }

std::optional<ModalAnswers::PrintAnswer> ModalAnswers::NextPrintAnswer() {
    State& s = Current();
    // An empty queue answers Cancel and counts as unexpected; a queued cancel does not.
    if (s.printAnswers.empty()) {
        ++s.unexpected;
        return std::nullopt;
    }
    const std::optional<PrintAnswer> answer = s.printAnswers.front();
    s.printAnswers.pop_front();
    return answer;
}

int ModalAnswers::QueuedFileAnswers() { return static_cast<int>(Current().fileAnswers.size()); }

QList<ModalAnswers::Message> ModalAnswers::TakeMessages() {
    QList<Message> taken;
    // Swapping hands over the messages and leaves the list empty, so two calls in a row give them
    // once, then an empty list.
    taken.swap(Current().messages);
    return taken;
}

int ModalAnswers::UnexpectedDialogs() { return Current().unexpected; }

void ModalAnswers::RecordMessage(const Message& message) {
    // The message is stored before the watch runs, so the watch can already see it.
    Current().messages.append(message);
    // A copy: the watch may arm again, which forgets it.
    if (const std::function<void()> watch = Current().watch) watch();
}

std::optional<QString> ModalAnswers::NextFileAnswer() {
    State& s = Current();
    // No queued answer gives Cancel and counts as unexpected; a queued cancel also gives Cancel
    // but is not counted.
    if (s.fileAnswers.empty()) {
        ++s.unexpected;
        return std::nullopt;
    }
    const FileAnswer answer = s.fileAnswers.front();
    s.fileAnswers.pop_front();
    if (answer.cancel) return std::nullopt;
    return answer.path;
}

bool ModalAnswers::NextQuestionAnswer() {
    State& s = Current();
    // An answer of the other kind stays queued, so the test sees it untaken too.
    if (s.questionAnswers.empty() || s.questionAnswers.front().save ||
        s.questionAnswers.front().replace) {
        // The fallback answer is No.
        ++s.unexpected;
        return false;
    }
    const bool yes = s.questionAnswers.front().yes;
    s.questionAnswers.pop_front();
    return yes;
}

ModalAnswers::SaveAnswer ModalAnswers::NextSaveAnswer() {
    State& s = Current();
    // A plain or replace answer at the front stays queued and Cancel is returned.
    if (s.questionAnswers.empty() || !s.questionAnswers.front().save) {
        ++s.unexpected;
        return SaveAnswer::Cancel;
    }
    const SaveAnswer answer = *s.questionAnswers.front().save;
    s.questionAnswers.pop_front();
    return answer;
}

ModalAnswers::ReplaceAnswer ModalAnswers::NextReplaceAnswer() {
    State& s = Current();
    // A plain or save answer at the front stays queued and Cancel is returned.
    if (s.questionAnswers.empty() || !s.questionAnswers.front().replace) {
        ++s.unexpected;
        return ReplaceAnswer::Cancel;
    }
    const ReplaceAnswer answer = *s.questionAnswers.front().replace;
    s.questionAnswers.pop_front();
    return answer;
}

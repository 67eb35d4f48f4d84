#include "ui/toolkit/ModalAnswers.h"

#include <deque>

namespace {

struct FileAnswer {
    bool cancel;
    QString path;
};

struct State {
    bool armed = false;
    std::deque<FileAnswer> fileAnswers;
    std::deque<bool> questionAnswers;
    QList<ModalAnswers::Message> messages;
    int unexpected = 0;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void ModalAnswers::Arm() {
    state() = State{};
    state().armed = true;
}

void ModalAnswers::Disarm() { state() = State{}; }

bool ModalAnswers::IsArmed() { return state().armed; }

void ModalAnswers::QueueFileName(const QString& path) {
    state().fileAnswers.push_back(FileAnswer{false, path});
}

void ModalAnswers::QueueCancel() { state().fileAnswers.push_back(FileAnswer{true, QString()}); }

void ModalAnswers::QueueQuestionAnswer(bool yes) { state().questionAnswers.push_back(yes); }

int ModalAnswers::QueuedQuestionAnswers() {
    return static_cast<int>(state().questionAnswers.size());
}

int ModalAnswers::QueuedFileAnswers() { return static_cast<int>(state().fileAnswers.size()); }

QList<ModalAnswers::Message> ModalAnswers::TakeMessages() {
    QList<Message> taken;
    taken.swap(state().messages);
    return taken;
}

int ModalAnswers::UnexpectedDialogs() { return state().unexpected; }

void ModalAnswers::RecordMessage(const Message& message) { state().messages.append(message); }

std::optional<QString> ModalAnswers::NextFileAnswer() {
    State& s = state();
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
    State& s = state();
    if (s.questionAnswers.empty()) {
        ++s.unexpected;
        return false;
    }
    const bool yes = s.questionAnswers.front();
    s.questionAnswers.pop_front();
    return yes;
}

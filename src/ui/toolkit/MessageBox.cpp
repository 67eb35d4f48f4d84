// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/MessageBox.h"

#include "ui/toolkit/ApplicationInfo.h"
#include "ui/toolkit/FixedLook.h"
#include "ui/toolkit/ModalAnswers.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace {

// Builds the record a test sees instead of the box: title, text, whether the hourglass was up, and
// the button Enter would press.
ModalAnswers::Message Recorded(QWidget* parent, const QString& Prompt,
                               const QString& defaultButton) {
    // Busy when any application-wide override cursor is set, or when the parent's own cursor is
    // the wait cursor.
    const bool busy = QGuiApplication::overrideCursor() != nullptr ||
                      (parent != nullptr && parent->cursor().shape() == Qt::WaitCursor);
    return {ApplicationInfo::Title(), Prompt, busy, defaultButton};
}

}  // namespace

// OK is the only button, and both Enter and Escape press it.
std::unique_ptr<QMessageBox> MessageBox::Create(QWidget* parent, const QString& Prompt) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, ApplicationInfo::Title(), Prompt,
                                             QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);  // descriptions come from files and the engine
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    // The box takes the palette of the parent's window, fixed or the desktop's.
    FixedLook::Follow(*box, parent);
    return box;
}

void MessageBox::Show(QWidget* parent, const QString& Prompt) {
    // While armed the message is recorded and counts as answered OK; no box is shown.
    if (ModalAnswers::IsArmed()) {
        ModalAnswers::RecordMessage(Recorded(parent, Prompt, QStringLiteral("OK")));
        return;
    }
    // The temporary box is deleted as soon as exec returns.
    Create(parent, Prompt)->exec();
}

bool MessageBox::Ask(QWidget* parent, const QString& Prompt, bool yesByDefault) {
    if (ModalAnswers::IsArmed()) {
        // The recorded default button names the button Enter would press in the real box.
        ModalAnswers::RecordMessage(
            Recorded(parent, Prompt, yesByDefault ? QStringLiteral("Yes") : QStringLiteral("No")));
        // Takes the next queued Yes or No; an answer of another kind, or none, gives No and is
        // counted as unexpected.
        return ModalAnswers::NextQuestionAnswer();
    }
    QMessageBox box(QMessageBox::Question, ApplicationInfo::Title(), Prompt,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(yesByDefault ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    FixedLook::Follow(box, parent);
    // Any result other than Yes, including Escape or closing the box, answers No.
    return box.exec() == QMessageBox::Yes;
}

ModalAnswers::SaveAnswer MessageBox::AskToSave(QWidget* parent, const QString& Prompt) {
    if (ModalAnswers::IsArmed()) {
        ModalAnswers::RecordMessage(Recorded(parent, Prompt, QStringLiteral("Save")));
        // A missing or mismatched queued answer gives Cancel.
        return ModalAnswers::NextSaveAnswer();
    }
    QMessageBox box(QMessageBox::Question, ApplicationInfo::Title(), Prompt,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    FixedLook::Follow(box, parent);
    // Anything but Save or Discard, including Escape or closing the box, maps to Cancel.
    switch (box.exec()) {
        case QMessageBox::Save:
            return ModalAnswers::SaveAnswer::Save;
        case QMessageBox::Discard:
            return ModalAnswers::SaveAnswer::Discard;
        default:
            return ModalAnswers::SaveAnswer::Cancel;
    }
}

ModalAnswers::ReplaceAnswer MessageBox::AskToReplace(QWidget* parent, const QString& Prompt) {
    if (ModalAnswers::IsArmed()) {
        ModalAnswers::RecordMessage(Recorded(parent, Prompt, QStringLiteral("Replace")));
        return ModalAnswers::NextReplaceAnswer();
    }
    // Starts with no standard buttons, so only the three added below appear.
    QMessageBox box(QMessageBox::Question, ApplicationInfo::Title(), Prompt, QMessageBox::NoButton,
                    parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* replace = box.addButton(QStringLiteral("&Replace"), QMessageBox::AcceptRole);
    QPushButton* leave = box.addButton(QStringLiteral("&Leave as Stored"), QMessageBox::NoRole);
    // The standard Cancel button, which is also the escape button below.
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(replace);
    box.setEscapeButton(cancel);
    FixedLook::Follow(box, parent);
    box.exec();
    // The answer is read from the clicked button, since the custom buttons give exec no fixed
    // result code; anything else maps to Cancel.
    if (box.clickedButton() == replace) return ModalAnswers::ReplaceAnswer::Replace;
    if (box.clickedButton() == leave) return ModalAnswers::ReplaceAnswer::Leave;
    return ModalAnswers::ReplaceAnswer::Cancel;
}

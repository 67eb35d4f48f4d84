#include "ui/toolkit/MessageBox.h"

#include "ui/toolkit/ApplicationInfo.h"
#include "ui/toolkit/ModalAnswers.h"

#include <QMessageBox>

std::unique_ptr<QMessageBox> MessageBox::Create(QWidget* parent, const QString& Prompt) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, ApplicationInfo::Title(), Prompt,
                                             QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);  // descriptions come from files and the engine
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    return box;
}

void MessageBox::Show(QWidget* parent, const QString& Prompt) {
    if (ModalAnswers::IsArmed()) {
        ModalAnswers::RecordMessage(ApplicationInfo::Title(), Prompt);
        return;
    }
    Create(parent, Prompt)->exec();
}

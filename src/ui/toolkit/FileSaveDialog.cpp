// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/FileSaveDialog.h"

#include "ui/toolkit/FileOpenDialog.h"
#include "ui/toolkit/FixedLook.h"
#include "ui/toolkit/ModalAnswers.h"

#include <QFileDialog>

void FileSaveDialog::ShowSave(QWidget* parent, const QString& caption) {
    std::optional<QString> chosen;
    if (ModalAnswers::IsArmed()) {
        chosen = ModalAnswers::NextFileAnswer();
    } else {
        // Uses the open dialog's filter conversion and opens in the folder remembered from the
        // last save.
        QFileDialog dialog(parent, caption, m_folder, FileOpenDialog::QtFilter(m_filter));
        FixedLook::Follow(dialog, parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // A name typed without an extension gets the default extension added.
        dialog.setDefaultSuffix(m_defaultExt);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            chosen = dialog.selectedFiles().constFirst();
        }
    }
    // The answer is settled as the open dialog settles it, so a cancel empties the path and fails
    // under CancelError.
    FileOpenDialog::Settle(chosen, m_cancelError, m_fileName, m_folder);
}

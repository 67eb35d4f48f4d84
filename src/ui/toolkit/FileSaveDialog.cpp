#include "ui/toolkit/FileSaveDialog.h"

#include "model/TW_Error.h"
#include "ui/toolkit/FileOpenDialog.h"
#include "ui/toolkit/ModalAnswers.h"

#include <QFileDialog>
#include <QFileInfo>

#include <optional>

void FileSaveDialog::ShowSave(QWidget* parent, const QString& caption) {
    std::optional<QString> chosen;
    if (ModalAnswers::IsArmed()) {
        chosen = ModalAnswers::NextFileAnswer();
    } else {
        QFileDialog dialog(parent, caption, m_folder, FileOpenDialog::QtFilter(m_filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(m_defaultExt);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            chosen = dialog.selectedFiles().constFirst();
        }
    }
    if (!chosen) {
        m_fileName.clear();
        if (m_cancelError) {
            throw TW_Error(TW_Error::CancelError, QStringLiteral("CommonDialog"),
                           QStringLiteral("Cancel was selected."));
        }
        return;
    }
    m_fileName = *chosen;
    m_folder = QFileInfo(m_fileName).absolutePath();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/FileOpenDialog.h"

#include "model/TW_Error.h"
#include "ui/toolkit/FixedLook.h"
#include "ui/toolkit/ModalAnswers.h"

#include <QFileDialog>
#include <QFileInfo>

#include <optional>

QString FileOpenDialog::FileTitle() const {
    // "/a/b/spells.tw" gives "spells.tw"; nothing chosen, or a cancel, gives an empty title.
    return m_fileName.isEmpty() ? QString() : QFileInfo(m_fileName).fileName();
}

QString FileOpenDialog::QtFilter(const QString& filter) {
    // "a|p1;p2|b|p3" holds description and pattern list in turns.
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    // Steps over pairs; a trailing description with no pattern part is dropped.
    // "Spells|*.tw;*.txt|All|*.*" gives "Spells (*.tw *.txt);;All (*.*)", and an empty filter
    // gives an empty string.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        // Empty patterns are skipped and the blanks around each pattern are trimmed.
        for (QString& pattern : patterns) pattern = pattern.trimmed();
        // Qt reads the patterns from the last parentheses, so the description may
        // keep its own "(*.a;*.b)" for the person reading it.
        entries.append(parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return entries.join(QStringLiteral(";;"));
}

void FileOpenDialog::ShowOpen(QWidget* parent) {
    std::optional<QString> chosen;
    // While armed no dialog is shown, and the oldest queued file answer stands in for the person's
    // choice.
    if (ModalAnswers::IsArmed()) {
        chosen = ModalAnswers::NextFileAnswer();
    } else {
        QFileDialog dialog(parent, QStringLiteral("Open"), m_folder, QtFilter(m_filter));
        FixedLook::Follow(dialog, parent);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        // An accepted dialog with no selected file counts as a cancel.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            chosen = dialog.selectedFiles().constFirst();
        }
    }
    Settle(chosen, m_cancelError, m_fileName, m_folder);
}

void FileOpenDialog::Settle(const std::optional<QString>& chosen, bool cancelError,
                            QString& fileName, QString& folder) {
    // A cancel empties the file name but keeps the remembered folder.
    if (!chosen) {
        fileName.clear();
        if (cancelError) {
            throw TW_Error(TW_Error::CancelError, QStringLiteral("CommonDialog"),
                           QStringLiteral("Cancel was selected."));
        }
        return;
    }
    fileName = *chosen;
    // The folder of the chosen file is kept, so the next dialog opens there.
    folder = QFileInfo(fileName).absolutePath();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// The file-save dialog of a window, answered through the same test seam as the
// file-open dialog. The filter takes the "description|patterns" form; a name
// typed without an extension gets DefaultExt. With CancelError set, a cancel
// fails ShowSave with TW_Error 32755 ("Cancel was selected.").
class FileSaveDialog {
public:
    void SetFilter(const QString& filter) { m_filter = filter; }
    void SetDefaultExt(const QString& extension) { m_defaultExt = extension; }
    void SetCancelError(bool cancelError) { m_cancelError = cancelError; }

    void ShowSave(QWidget* parent, const QString& caption);

    // The chosen file's full path; empty after a cancel.
    QString FileName() const { return m_fileName; }

private:
    QString m_filter;
    QString m_defaultExt;
    bool m_cancelError = false;
    QString m_fileName;
    QString m_folder;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

class QWidget;

// The file-open dialog of a window. The filter takes the "description|patterns"
// form, patterns separated by ";". With CancelError set, a cancel fails ShowOpen
// with TW_Error 32755 ("Cancel was selected."). The dialog reopens in the folder
// of the last file chosen through it.
class FileOpenDialog {
public:
    QString Filter() const { return m_filter; }
    void SetFilter(const QString& filter) { m_filter = filter; }
    bool CancelError() const { return m_cancelError; }
    void SetCancelError(bool cancelError) { m_cancelError = cancelError; }

    void ShowOpen(QWidget* parent);

    // The chosen file's full path, and its name without the folder; empty
    // after a cancel.
    QString FileName() const { return m_fileName; }
    QString FileTitle() const;

    // The filter in Qt's form: "description (pattern pattern)" per entry, ";;" between.
    static QString QtFilter(const QString& filter);

    // What both file dialogs do with the answer: keep the path and its folder
    // for next time, or after a cancel empty the path and, when asked, fail.
    static void Settle(const std::optional<QString>& chosen, bool cancelError, QString& fileName,
                       QString& folder);

private:
    QString m_filter;
    bool m_cancelError = false;
    QString m_fileName;
    QString m_folder;
};

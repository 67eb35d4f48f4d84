// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>

// A several-line box holding plain text. Its Text uses CR LF between lines, as
// the spell records do, so a text read back equals the text set. A text longer
// than ShownText::Limit is shown shortened and read-only, and read back whole.
class RichTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);

private:
    QString m_whole;  // the text set, while the box shows it shortened; null otherwise
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QPrinter;
class QWidget;

// The system's print dialog (the CUPS printers, and printing to a PDF file)
// with a tab of the window's own: its check boxes and the offer of a preview
// before printing. While ModalAnswers is armed it shows nothing and takes the
// next print answer, which prints to a PDF file.
class PrintDialog {
public:
    // The check boxes on the window's own tab, and that tab's title.
    void SetChoices(const QString& tabTitle, const QStringList& captions) {
        m_tabTitle = tabTitle;
        m_captions = captions;
        m_choices.resize(std::size_t(captions.size()), false);
    }
    // A check box as it was left, by its place; it opens that way next time.
    bool Choice(qsizetype index) const {
        return index < qsizetype(m_choices.size()) && m_choices[std::size_t(index)];
    }
    // Draws the pages on the printer as chosen, for the preview. May throw:
    // the failure leaves Show, never the preview's event handler.
    void SetPreview(std::function<void(QPrinter&)> paint) { m_paint = std::move(paint); }

    // Shows the dialog for printer, which carries the printer, paper and
    // duplex chosen there; false when the dialog or the preview is cancelled.
    bool Show(QWidget* parent, QPrinter& printer, const QString& caption);

private:
    bool ShowPreview(QWidget* parent, QPrinter& printer, const QString& caption);

    QString m_tabTitle;
    QStringList m_captions;
    std::vector<bool> m_choices;
    std::function<void(QPrinter&)> m_paint;
};

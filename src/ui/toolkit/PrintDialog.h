// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// The system's print dialog (the CUPS printers, and printing to a PDF file)
// with a tab of the window's own: one check box and the offer of a preview
// before printing. While ModalAnswers is armed it shows nothing and takes the
// next print answer, which prints to a PDF file.
class PrintDialog {
public:
    // The check box on the window's own tab, and that tab's title.
    void SetChoice(const QString& tabTitle, const QString& caption) {
        m_tabTitle = tabTitle;
        m_caption = caption;
    }
    // The check box as it was left; it opens that way next time.
    bool Choice() const { return m_choice; }
    // Draws the pages on the printer as chosen, for the preview. May throw:
    // the failure leaves Show, never the preview's event handler.
    void SetPreview(std::function<void(QPrinter&)> paint) { m_paint = std::move(paint); }

    // Shows the dialog for printer, which carries the printer, paper and
    // duplex chosen there; false when the dialog or the preview is cancelled.
    bool Show(QWidget* parent, QPrinter& printer, const QString& caption);

private:
    bool ShowPreview(QWidget* parent, QPrinter& printer, const QString& caption);

    QString m_tabTitle;
    QString m_caption;
    bool m_choice = false;
    std::function<void(QPrinter&)> m_paint;
};

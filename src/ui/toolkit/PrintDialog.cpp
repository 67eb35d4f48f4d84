// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/PrintDialog.h"

#include "ui/toolkit/FixedLook.h"
#include "ui/toolkit/ModalAnswers.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <exception>

bool PrintDialog::Show(QWidget* parent, QPrinter& printer, const QString& caption) {
    // While armed, the next answer replaces the dialog: nothing is shown, and the printer writes a
    // PDF file with the answer's paper and duplex.
    if (ModalAnswers::IsArmed()) {
        const std::optional<ModalAnswers::PrintAnswer> answer = ModalAnswers::NextPrintAnswer();
        // Running out of answers counts as a cancelled dialog.
        if (!answer) return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(answer->pdfPath);
        // With no paper in the answer, the printer keeps its current page size.
        if (answer->paper) printer.setPageSize(QPageSize(*answer->paper));
        printer.setDuplex(answer->duplexShortSide ? QPrinter::DuplexShortSide
                                                  : QPrinter::DuplexLongSide);
        // An answer holds two choices, and only as many boxes as both lists cover are set. With
        // three captions, the third keeps its last value; with one caption, only the first answer
        // is used.
        const bool answered[] = {answer->choice, answer->secondChoice};
        for (std::size_t i = 0; i < m_choices.size() && i < std::size(answered); ++i)
            m_choices[i] = answered[i];
        return true;
    }

    QPrintDialog dialog(&printer, parent);
    FixedLook::Follow(dialog, parent);
    dialog.setWindowTitle(caption);
    // The dialog's tab widget takes the tab and deletes it with the dialog.
    auto* tab = new QWidget;
    tab->setWindowTitle(m_tabTitle);
    auto* layout = new QVBoxLayout(tab);
    std::vector<QCheckBox*> choices;
    for (qsizetype i = 0; i < m_captions.size(); ++i) {
        choices.push_back(new QCheckBox(m_captions[i], tab));
        // Each box opens as it was last left, and unchecked the first time.
        choices.back()->setChecked(Choice(i));
        layout->addWidget(choices.back());
    }
    auto* preview = new QCheckBox(QObject::tr("Show a pre&view before printing"), tab);
    // Hidden when SetPreview gave no painter, so it cannot be ticked.
    preview->setVisible(bool(m_paint));
    layout->addWidget(preview);
    layout->addStretch();
    dialog.setOptionTabs({tab});
    // Cancelling keeps every earlier choice, because m_choices is written only after the dialog is
    // accepted.
    if (dialog.exec() != QDialog::Accepted) return false;
    // SetChoices sized m_choices to the captions, so each box has its own slot.
    for (std::size_t i = 0; i < choices.size(); ++i) m_choices[i] = choices[i]->isChecked();
    // The preview's own Print or Cancel then decides the result.
    if (preview->isChecked() && m_paint) return ShowPreview(parent, printer, caption);
    return true;
}

bool PrintDialog::ShowPreview(QWidget* parent, QPrinter& printer, const QString& caption) {
    QDialog box(parent);
    FixedLook::Follow(box, parent);
    box.setWindowTitle(QObject::tr("%1 - Preview").arg(caption));
    auto* view = new QPrintPreviewWidget(&printer, &box);
    view->setZoomMode(QPrintPreviewWidget::FitInView);
    std::exception_ptr failure;
    // The painter runs inside Qt's signal handling, which an exception must not leave. The
    // exception is kept and the box is closed instead.
    QObject::connect(view, &QPrintPreviewWidget::paintRequested, &box, [&](QPrinter* target) {
        try {
            m_paint(*target);
        } catch (...) {
            failure = std::current_exception();
            // Queued, so the box closes after this handler has returned rather than from inside
            // it.
            QMetaObject::invokeMethod(&box, &QDialog::reject, Qt::QueuedConnection);
        }
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &box);
    buttons->addButton(QObject::tr("&Print"), QDialogButtonBox::AcceptRole)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(view, 1);
    layout->addWidget(buttons);
    // A page's height where the screen has it, never more than the screen.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // For example, an available area of 1366 by 728 is bounded to 1229 by 655, so the box opens at
    // 720 by 655. A 1920 by 1040 area gives 1728 by 936, so the full 720 by 820 fits.
    box.resize(screen ? QSize(720, 820).boundedTo(screen->availableSize() * 9 / 10)
                      : QSize(720, 820));
    const bool accepted = box.exec() == QDialog::Accepted;
    // Thrown only after exec has returned, so the failure reaches Show's caller instead of the
    // event loop.
    if (failure) std::rethrow_exception(failure);
    return accepted;
}

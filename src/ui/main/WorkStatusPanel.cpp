// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/WorkStatusPanel.h"

#include "ui/toolkit/StatusBar.h"

#include <QCoreApplication>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// The windows alive, oldest first; they may go in any order.
std::vector<WorkStatusPanel*>& Panels() {
    static std::vector<WorkStatusPanel*> panels;
    return panels;
}

// A notice may carry a server's text: one line in the panel.
QString OneLine(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    return text;
}

}  // namespace

WorkStatusPanel::WorkStatusPanel(QWidget& window, StatusBar& status)
    : m_window(window), m_status(status) {
    if (Panels().empty()) WorkReport::SetListener(&WorkStatusPanel::Dispatch);
    Panels().push_back(this);
}

WorkStatusPanel::~WorkStatusPanel() {
    std::erase(Panels(), this);
    if (Panels().empty()) WorkReport::SetListener({});
}

void WorkStatusPanel::Dispatch(WorkReport::Kind kind, const QString& text) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    if (QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(
            app, [kind, text] { Dispatch(kind, text); }, Qt::QueuedConnection);
        return;
    }
    if (!Panels().empty()) Panels().back()->Report(kind, text);
}

void WorkStatusPanel::Report(WorkReport::Kind kind, const QString& text) {
    if (kind == WorkReport::Kind::Finished) return;
    m_status.SetPanelText(2, OneLine(text));
    // Drawn now, not by the event loop: running it would let a click, a close
    // or a client's call in while the work walks the spells.
    m_window.repaint();
}

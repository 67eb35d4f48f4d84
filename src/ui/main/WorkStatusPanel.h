// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/WorkReport.h"

class QWidget;
class StatusBar;

// The window's listener for long work, installed for the object's life: a
// progress report or a notice becomes the text of status panel 2 and the
// window is repainted at once, as the work holds the event loop. Nothing else
// runs meanwhile: clicks, closing the window and D-Bus calls wait until the
// work ends. The end of the work leaves the panel to the command that ran it,
// whose own text or rule follows.
class WorkStatusPanel {
public:
    WorkStatusPanel(QWidget& window, StatusBar& status);
    ~WorkStatusPanel();
    WorkStatusPanel(const WorkStatusPanel&) = delete;
    WorkStatusPanel& operator=(const WorkStatusPanel&) = delete;

private:
    // Reports reach the newest window alive; one from another thread waits
    // for the event loop.
    static void Dispatch(WorkReport::Kind kind, const QString& text);
    void Report(WorkReport::Kind kind, const QString& text);

    QWidget& m_window;
    StatusBar& m_status;
};

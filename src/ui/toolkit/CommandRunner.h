// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class QWidget;
class StatusBar;

// How one of the window's commands ends when it fails.
struct CommandRule {
    // Status panel 2 is emptied: the command wrote there, and its text would
    // no longer be true. A success leaves the command's own text standing.
    bool clearsStatus = false;
    // A cancelled file dialog ends the command without a message.
    bool quietCancel = false;
};

// Runs the window's commands, so that nothing a command throws crosses the Qt
// event handler that started it. A failure becomes the program's error by the
// one conversion, and its description, trimmed, is shown in the program's
// message box with both mouse pointers at the default; afterwards the pointers
// are as the command's own scopes left them.
class CommandRunner {
public:
    // Without a status bar no rule empties a panel.
    explicit CommandRunner(QWidget& window, StatusBar* status = nullptr);

    // True when the work ended without a failure.
    bool Run(const CommandRule& rule, const std::function<void()>& work) const;
    // Shows a message the way a failure is shown.
    void Report(const QString& description) const;

private:
    QWidget& m_window;
    StatusBar* m_status;
};

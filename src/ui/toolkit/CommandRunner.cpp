// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/CommandRunner.h"

#include "model/ErrorConversion.h"
#include "model/TW_Error.h"
#include "model/TrimBlanks.h"
#include "ui/toolkit/MessageBox.h"
#include "ui/toolkit/PointerScope.h"
#include "ui/toolkit/StatusBar.h"

#include <exception>

CommandRunner::CommandRunner(QWidget& window, StatusBar* status)
    : m_window(window), m_status(status) {}

bool CommandRunner::Run(const CommandRule& rule, const std::function<void()>& work) const {
    try {
        work();
        return true;
    } catch (...) {
        // Any exception, standard or not, goes through the one conversion to the program's error.
        const TW_Error error = ProgramError(std::current_exception());
        // Panel 2 is emptied only when the rule asks and there is a status bar, before any message
        // is shown.
        if (rule.clearsStatus && m_status != nullptr) m_status->SetPanelText(2, QString());
        // A cancel stays silent only under quietCancel; otherwise it is reported like any other
        // failure.
        if (!(rule.quietCancel && error.Is(TW_Error::CancelError))) {
            Report(error.Description());
        }
        return false;
    }
}

void CommandRunner::Report(const QString& description) const {
    // The normal pointer holds while the box is open and is put back when the scope ends.
    const PointerScope normal = PointerScope::Normal(m_window);
    MessageBox::Show(&m_window, TrimBlanks(description));
}

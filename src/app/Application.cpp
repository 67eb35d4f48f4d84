// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"

#include "app/AutomationCall.h"
#include "app/Declarations.h"
#include "app/MainWindowOwner.h"
#include "ui/main/Frm_Main.h"
#include "ui/toolkit/PointerScope.h"

Application::Application(QObject* parent) : QObject(parent) {}

void Application::Show() {
    // Run hands a failure back as the D-Bus error reply, or throws it at a caller in this process.
    AutomationCall::Run(*this, [] { MainWindowOwner::Shown(); });
}

void Application::ShowFile(const QString& Path) {
    // Path can be taken by reference because Run calls the work before it returns.
    AutomationCall::Run(*this, [&Path] {
        Declarations::Command_File = Path;
        Frm_Main* loaded = MainWindowOwner::Existing();
        // Command_File is already set, so a window that loads now opens the new path.
        if (loaded == nullptr || !loaded->IsLoaded()) {
            MainWindowOwner::Shown();  // its load opens Command_File
            return;
        }
        loaded->Show();
        // Held until the open returns, so the pointer is left as the call found it, as in
        // CViewerService.
        const PointerScope pointer = PointerScope::Kept();
        loaded->OpenCommandFileForClient(Declarations::Command_File);
    });
}

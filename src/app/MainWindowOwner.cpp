// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindowOwner.h"

#include "app/Declarations.h"
#include "ui/about/Frm_About.h"
#include "ui/main/Frm_Main.h"

#include <QPointer>

namespace {

QPointer<Frm_Main> s_window;

// The window, made if need be but not loaded.
Frm_Main& Made() {
    if (s_window.isNull()) {
        // Known before it loads, so that a call arriving while the load waits
        // on a message box finds this window instead of making a second one.
        s_window = new Frm_Main(Declarations::Shown_File);
        QObject::connect(s_window.data(), &Frm_Main::aboutRequested, [] { Frm_About::Open(); });
        QObject::connect(s_window.data(), &Frm_Main::unloaded, s_window.data(), [] {
            if (s_window) s_window->deleteLater();
            s_window = nullptr;
        });
    }
    return *s_window;
}

}  // namespace

Frm_Main& MainWindowOwner::Instance() {
    Frm_Main& window = Made();
    window.Load(Declarations::Command_File);  // once: later calls do nothing
    return window;
}

Frm_Main& MainWindowOwner::Shown() {
    Frm_Main& window = Made();
    window.ShowThenLoad(Declarations::Command_File);
    return window;
}

Frm_Main* MainWindowOwner::Existing() { return s_window.data(); }

void MainWindowOwner::Release() {
    Frm_Main* window = s_window.data();
    s_window = nullptr;
    delete window;
}

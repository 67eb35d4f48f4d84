// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class Frm_Main;

// Holds the program's one main window, over the program's shown file.
// Referring to it when it does not exist creates and loads it (opening
// Command_File) without showing it; once it is unloaded, the next reference
// makes a new one. Its About request opens the About box.
class MainWindowOwner {
public:
    static Frm_Main& Instance();
    // The window shown, made and loaded if need be. A window made here is shown
    // before it loads, so that what its load asks (whether to make a missing
    // library) comes over the window rather than before it.
    static Frm_Main& Shown();
    // The window if one exists; never creates one.
    static Frm_Main* Existing();
    // Destroys the window now, if there is one (the end of the program, tests).
    static void Release();
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QHeaderView;
class QMainWindow;
class QSplitter;

// Where the library window was left: its size and place, the panes' widths and
// its columns, in a state file of its own under $XDG_STATE_HOME/tw-viewer/
// (default ~/.local/state). Only the layout is kept, and whether the filter
// box searches all the text: never a library, a filter or a password. The
// settings file the programs read is never written.
class LibraryWindowState {
public:
    // The state file's path.
    static QString Path();
    // Restores what a save kept; a missing or unreadable file leaves the
    // defaults, and so does a size the window's screen no longer holds.
    static void Restore(QMainWindow& window, QSplitter& panes, QHeaderView& columns);
    // Whether the filter box searched all the text when last saved; no file, not.
    static bool TextSearch();
    // Writes the file, making its folder; a failure to write is no failure of the window.
    static void Save(const QMainWindow& window, const QSplitter& panes, const QHeaderView& columns,
                     bool textSearch = false);
};

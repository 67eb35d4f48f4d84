// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

// How the core tells the person in front of a program about work that takes a
// while: how far it is, and what it is waiting for. The core does not know
// whether a terminal or a window listens; each front end installs one listener
// for the process (the command line writes to stderr, the window to its status
// bar). With no listener the reports go nowhere.
class WorkReport {
public:
    enum class Kind {
        // How far a piece of work is ("Importing 1,200 of 20,000 spells...");
        // front ends may show it only where a person watches.
        Progress,
        // Something the person must learn even in a log: a wait and its cause.
        Notice,
        // The piece of work ended; clear what Progress showed.
        Finished,
    };
    using Listener = std::function<void(Kind kind, const QString& text)>;

    // Installs the process's listener; an empty one silences the reports.
    // Returns the listener it replaces, for an owner that puts it back.
    static Listener SetListener(Listener listener);
    static void Notice(const QString& text);
    static void Send(Kind kind, const QString& text);
};

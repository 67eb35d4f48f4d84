// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Temporary files and folders that an interrupted run removes: on SIGINT or
// SIGTERM each path still listed goes (newest first, so a file before its
// folder) and the signal then ends the program as it would have. A module
// that links its own copy of this list hands the signal on to the copy
// installed before it.
class PendingRemovals {
public:
    // Lists path until the returned slot is dropped; -1 when the list is full,
    // which only costs the clean-up.
    static int Add(const QString& path);
    static void Drop(int slot);

    // Lists a path for as long as the object lives.
    class Scope {
    public:
        explicit Scope(const QString& path) : m_slot(Add(path)) {}
        ~Scope() { Drop(m_slot); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        int m_slot;
    };
};

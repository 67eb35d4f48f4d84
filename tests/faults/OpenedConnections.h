// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

struct sqlite3;

// The engine connections this process opens while an object of this class
// lives, so that a test can reach the library's own connection: some limits,
// max_page_count among them, hold for one connection only.
class OpenedConnections {
public:
    OpenedConnections();
    ~OpenedConnections();
    OpenedConnections(const OpenedConnections&) = delete;
    OpenedConnections& operator=(const OpenedConnections&) = delete;

    // The connections opened since the last call, oldest first.
    std::vector<sqlite3*> Take();

    // Lets the main database of a keyed connection grow by at most this many
    // pages; the engine then fails a write with "database or disk is full".
    static void LimitGrowth(sqlite3* db, int pages);
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenedConnections.h"

#include <sqlcipher/sqlite3.h>

#include <QByteArray>

#include <stdexcept>
#include <string>
#include <utility>

namespace {

// The one list shared by every OpenedConnections object. The constructor, the destructor and Take
// empty it, and recordOpened fills it.
std::vector<sqlite3*> s_opened;

// The engine calls every automatic extension for each connection it opens.
int recordOpened(sqlite3* db, const char**, const sqlite3_api_routines*) {
    s_opened.push_back(db);
    return SQLITE_OK;
}

using EntryPoint = void (*)();

EntryPoint entryPoint() {
    // The engine's declared type for an extension's entry point, whatever its
    // real parameters.
    return reinterpret_cast<EntryPoint>(&recordOpened);
}

// Runs one statement and gives the first column of its first row. It throws with the SQL and the
// engine's message when preparing fails or no row comes back, and it finalizes the statement on
// both paths.
long long single(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK ||
        sqlite3_step(statement) != SQLITE_ROW) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_finalize(statement);
        throw std::runtime_error(std::string(sql) + ": " + message);
    }
    const long long value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

}  // namespace

OpenedConnections::OpenedConnections() {
    // Clearing first keeps connections recorded before this object out of its list.
    s_opened.clear();
    // Each connection opened from now on passes through recordOpened.
    sqlite3_auto_extension(entryPoint());
}

OpenedConnections::~OpenedConnections() {
    // Cancels by the same pointer that was registered, so the extension stops recording.
    sqlite3_cancel_auto_extension(entryPoint());
    s_opened.clear();
}

// Hands over the list and leaves it empty for the next call.
std::vector<sqlite3*> OpenedConnections::Take() { return std::exchange(s_opened, {}); }

void OpenedConnections::LimitGrowth(sqlite3* db, int pages) {
    const long long now = single(db, "PRAGMA page_count");
    const QByteArray limit = "PRAGMA max_page_count = " + QByteArray::number(now + pages);
    if (single(db, limit.constData()) != now + pages) {
        throw std::runtime_error("the engine did not take the page limit");
    }
}

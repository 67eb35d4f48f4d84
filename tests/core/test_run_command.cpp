// SPDX-License-Identifier: GPL-3.0-or-later
// tw-library's outermost handler: what every command's failure ends as, on
// stderr and in the exit status, whatever the command threw.
#include "cli/RunCommand.h"
#include "library/engine/DbError.h"
#include "model/TW_Error.h"

#include <QString>
#include <QTextStream>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

namespace {

// One row: the command handed to RunCommand, the exit status RunCommand must return for it, and
// the exact text it must leave on the error stream, empty where nothing may be written.
struct RunCase {
    const char* title;
    std::function<int()> command;
    int status;
    const char* err;
};

// Returned statuses, 0 or 1, pass through with nothing written; every throwing row expects status
// 1 and one line starting "tw-library: ". The runtime_error row expects the tab and ESC written as
// backslash escapes, and the thrown int, which carries no text, expects a fixed generic message.
const RunCase Cases[] = {
    {"a command that ends well keeps its status and says nothing", [] { return 0; }, 0, ""},
    {"a command's own failing status is kept", [] { return 1; }, 1, ""},
    {"a failed allocation", []() -> int { throw std::bad_alloc(); }, 1,
     "tw-library: Out of memory\n"},
    {"the program's error by its description",
     []() -> int { throw TW_Error(TW_Error::FileNotFound, "Export", "No spellbook \"B\"."); }, 1,
     "tw-library: No spellbook \"B\".\n"},
    {"an engine failure as the engine layer told it",
     []() -> int { throw DbError::Refused(TW_Error::PermissionDenied, "Only the owner may."); }, 1,
     "tw-library: Only the owner may.\n"},
    {"an engine failure as the engine describes it",
     []() -> int { throw DbError(DbError::Corrupt, "malformed"); }, 1,
     "tw-library: The spell library is damaged (malformed).\n"},
    {"any other exception by its text, no control character raw",
     []() -> int { throw std::runtime_error("disk\tgone\x1b[2J"); }, 1,
     "tw-library: disk\\tgone\\x1b[2J\n"},
    {"something that is not an exception", []() -> int { throw 42; }, 1,
     "tw-library: Unexpected failure\n"},
};

TEST(RunCommand, EveryFailureEndsAsALineAndStatusOne) {
    for (const RunCase& c : Cases) {
        // Names the row in any failure, since the loop shares one test.
        SCOPED_TRACE(c.title);
        QString written;
        QTextStream err(&written);
        EXPECT_EQ(RunCommand(err, c.command), c.status);
        // QTextStream buffers its writes, so without this flush `written` could still lack what
        // RunCommand wrote.
        err.flush();
        EXPECT_EQ(written.toStdString(), c.err);
    }
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TerminalProgress.h"

#include <QTextStream>

#include <gtest/gtest.h>

namespace {

using Kind = WorkReport::Kind;

// The same reports, on a terminal and elsewhere: a notice is the one line a
// pipe sees, and on a terminal it first erases the progress line it follows.
TEST(TerminalProgress, DrawsProgressOnlyOnATerminalAndEveryNoticeOnItsOwnLine) {
    const struct {
        bool terminal;
        const char* written;
    } cases[] = {
        {.terminal = true,
         .written = "\rImporting 1 of 2 spells...\x1b[K\r\x1b[K"
                    "tw-library: Waiting for \\x1b]0;pwned\\x07 (pid 42)\n"
                    "\rImporting 2 of 2 spells...\x1b[K\r\x1b[K"},
        {.terminal = false, .written = "tw-library: Waiting for \\x1b]0;pwned\\x07 (pid 42)\n"},
    };
    for (const auto& c : cases) {
        QString written;
        {
            QTextStream err(&written);
            const TerminalProgress progress(err, c.terminal);
            WorkReport::Send(Kind::Progress, QStringLiteral("Importing 1 of 2 spells..."));
            WorkReport::Notice(QStringLiteral("Waiting for \x1b]0;pwned\x07 (pid 42)"));
            // Left drawn, as by a program that stops here: erased all the same.
            WorkReport::Send(Kind::Progress, QStringLiteral("Importing 2 of 2 spells..."));
        }
        EXPECT_EQ(written, QString::fromUtf8(c.written)) << c.terminal;
    }
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TerminalText.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalText, EscapesControlsAndBackslashOnly) {
    const struct {
        QString text;
        const char* shown;
    } cases[] = {
        {.text = "plain Maëlle €", .shown = "plain Maëlle €"},
        {.text = "a\r\nb\tc", .shown = "a\\r\\nb\\tc"},
        {.text = "\x1b[2J\x07", .shown = "\\x1b[2J\\x07"},
        {.text = QString(QChar(0)) + QChar(0x7F), .shown = "\\x00\\x7f"},
        {.text = QString(QChar(0x9B)) + QChar(0x81) + QChar(0xA0), .shown = "\\u009b\\u0081\u00a0"},
        {.text = "C:\\path\\n", .shown = "C:\\\\path\\\\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TerminalText::Escape(c.text), QString::fromUtf8(c.shown)) << c.shown;
    }
}

}  // namespace

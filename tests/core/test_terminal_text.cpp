// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TerminalSink.h"
#include "cli/TerminalText.h"

#include <QTextStream>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

namespace {

TEST(TerminalText, EscapesControlsAndBackslashOnly) {
    // Each row pairs an input with its exact escaped form.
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
        // Overrides, embeddings, isolates and marks, which reorder what shows.
        {.text = QString(QChar(0x202E)) + "evil" + QChar(0x2066) + QChar(0x2069) + QChar(0x200F),
         .shown = "\\u202eevil\\u2066\\u2069\\u200f"},
        {.text = QString(QChar(0x202A)) + QChar(0x202D) + QChar(0x061C) + QChar(0x200D),
         .shown = "\\u202a\\u202d\\u061c\u200d"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TerminalText::Escape(c.text), QString::fromUtf8(c.shown)) << c.shown;
    }
}

TEST(TerminalText, WholeLinesKeepTheirLineEndsAndBackslashes) {
    // Unlike Escape, EscapeControls leaves line feeds and a backslash as they are, yet still
    // escapes CR, tab, ESC and the override.
    EXPECT_EQ(TerminalText::EscapeControls(QString("a\\b\n\x1b[2J\tc\r") + QChar(0x202E) + "\n"),
              QString("a\\b\n\\x1b[2J\\tc\\r\\u202e\n"));
}

// What went through a sink onto a pipe, and the sink's error.
struct Written {
    QByteArray bytes;
    // The sink's Error() after writing; 0 where no write failed.
    int error = 0;
};

// Writes through a TerminalSink on a pipe's write end, then reads back everything that came
// through.
Written ThroughSink(const std::function<void(QTextStream&)>& write) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    Written written;
    {
        TerminalSink sink(ends[1]);
        QTextStream stream(&sink);
        write(stream);
        // Flushed so every byte has reached the sink before its error is read.
        stream.flush();
        written.error = sink.Error();
    }
    ::close(ends[1]);
    char block[4096];
    ssize_t got = 0;
    while ((got = ::read(ends[0], block, sizeof block)) > 0) written.bytes.append(block, got);
    ::close(ends[0]);
    return written;
}

// Outside an ExactSection the sink escapes ESC, BEL and the override but lets "\n" through;
// inside, the same text and its CR LF pass raw. Escaping resumes once the section's scope ends.
TEST(TerminalSink, EscapesWhatAMessageCarriesAndPassesDataExact) {
    const QString hostile = QString("Evil\x1b]0;owned\x07") + QChar(0x202E) + "eman";
    const Written written = ThroughSink([&](QTextStream& out) {
        out << "tw-library: cannot read " << hostile << "\n";
        {
            const TerminalSink::ExactSection data(out);
            out << hostile << "\r\n";
        }
        out << "Sent to printer " << hostile << '\n';
    });
    EXPECT_EQ(written.error, 0);
    EXPECT_EQ(QString::fromUtf8(written.bytes),
              QString("tw-library: cannot read Evil\\x1b]0;owned\\x07\\u202eeman\n") + hostile +
                  "\r\nSent to printer Evil\\x1b]0;owned\\x07\\u202eeman\n");
}

TEST(TerminalSink, KeepsAFailedWrite) {
    // Every write to /dev/full fails with ENOSPC.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    TerminalSink sink(full);
    QTextStream stream(&sink);
    stream << "Wrote 3 spells\n";
    stream.flush();
    // The failed write is not lost: the sink keeps its errno for the caller to read after the
    // flush.
    EXPECT_EQ(sink.Error(), ENOSPC);
    ::close(full);
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TerminalProgress.h"

#include "cli/TerminalSink.h"
#include "cli/TerminalText.h"

#include <QTextStream>

#include <unistd.h>

namespace {

// Back to the line's start; erase from the cursor to the line's end. A new
// text is written over the old one before the rest is erased, so the line
// never flickers empty.
constexpr const char* LineStart = "\r";
constexpr const char* EraseToEnd = "\x1b[K";

}  // namespace

TerminalProgress::TerminalProgress(QTextStream& err, bool terminal)
    : m_err(err), m_terminal(terminal) {
    m_replaced = WorkReport::SetListener(Listener());
}

TerminalProgress::~TerminalProgress() {
    WorkReport::SetListener(std::move(m_replaced));
    ClearLine();
}

bool TerminalProgress::StderrIsTerminal() {
    return isatty(STDERR_FILENO) == 1 && qEnvironmentVariable("TERM") != u"dumb";
}

WorkReport::Listener TerminalProgress::Listener() {
    return [this](WorkReport::Kind kind, const QString& text) { Report(kind, text); };
}

void TerminalProgress::Report(WorkReport::Kind kind, const QString& text) {
    switch (kind) {
        case WorkReport::Kind::Progress:
            if (!m_terminal) return;
            {
                // The line's own controls; the text between them is escaped.
                const TerminalSink::ExactSection controls(m_err);
                m_err << LineStart << TerminalText::Escape(text) << EraseToEnd;
            }
            m_lineShown = true;
            break;
        case WorkReport::Kind::Notice:
            ClearLine();
            m_err << "tw-library: " << TerminalText::Escape(text) << Qt::endl;
            break;
        case WorkReport::Kind::Finished:
            ClearLine();
            break;
    }
}

void TerminalProgress::ClearLine() {
    if (!m_lineShown) return;
    const TerminalSink::ExactSection controls(m_err);
    m_err << LineStart << EraseToEnd;
    m_lineShown = false;
}

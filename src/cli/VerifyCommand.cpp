// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/VerifyCommand.h"

#include "cli/TerminalText.h"
#include "library/LibraryCheck.h"
#include "library/engine/LibraryEngine.h"

#include <QTextStream>

namespace VerifyCommand {

// The verdict line and the exit status both come from LibraryCheck::Damaged over the same
// findings, so the printed word and the status always agree. Finding texts and the shown path are
// escaped before they reach the terminal.
int Verify(const LibrarySettings& settings, QTextStream& out) {
    const LibraryCheck::Findings found = LibraryCheck::Run(settings);
    for (const LibraryCheck::Finding& finding : found) {
        out << (finding.kind == LibraryCheck::Finding::Kind::Damage ? "damaged: " : "note: ")
            << TerminalText::Escape(finding.text) << '\n';
    }
    const bool damaged = LibraryCheck::Damaged(found);
    out << "The spell library " << TerminalText::Escape(LibraryEngine::Shown(settings.path))
        << (damaged ? " is damaged" : " is sound") << Qt::endl;
    return damaged ? 1 : 0;
}

}  // namespace VerifyCommand

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CopyCommand.h"

#include "cli/TerminalText.h"
#include "library/LibraryCopy.h"
#include "library/engine/LibraryEngine.h"

#include <QTextStream>

namespace CopyCommand {

int Copy(const LibrarySettings& settings, const QString& from, const QString& to, bool merge,
         QTextStream& out) {
    // Both sides start as copies of the same settings, so they share the password and every other
    // key and differ only in path.
    LibrarySettings source = settings;
    source.path = from;
    LibrarySettings target = settings;
    target.path = to;
    LibraryCopy copying(source, target);
    // Merge and Copy fill different fields of Counts. The merge line below reads added and
    // overwritten, while the copy line reads spells.
    const LibraryCopy::Counts counts = merge ? copying.Merge() : copying.Copy();
    // Both paths pass through LibraryEngine::Shown and then TerminalText::Escape, so they reach
    // the terminal only in that shown, escaped form.
    const QString shownFrom = TerminalText::Escape(LibraryEngine::Shown(from));
    const QString shownTo = TerminalText::Escape(LibraryEngine::Shown(to));
    if (merge) {
        // The spells counted as import counts them; a merge leaves none alone.
        out << "Merged " << shownFrom << " into " << shownTo << ": " << counts.added
            << " spells added, " << counts.overwritten << " overwritten; " << counts.spellbooks
            << " spellbooks imported and " << counts.schools << " schools added";
    } else {
        out << "Copied " << counts.spells << " spells, " << counts.spellbooks << " spellbooks and "
            << counts.schools << " schools from " << shownFrom << " to " << shownTo;
    }
    // Unlisted rows extend the same line after a semicolon. For example, one row gives "1 list row
    // A", and two give "2 list rows A, B".
    if (!counts.unlisted.isEmpty()) {
        // An import lists only spells it holds a record of.
        out << "; not imported, as " << shownFrom
            << " holds no such spell: " << counts.unlisted.size()
            << (counts.unlisted.size() == 1 ? " list row " : " list rows ")
            << TerminalText::Escape(counts.unlisted.join(QStringLiteral(", ")));
    }
    // endl ends the single summary line and flushes it.
    out << Qt::endl;
    return 0;
}

}  // namespace CopyCommand

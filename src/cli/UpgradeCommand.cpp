// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/UpgradeCommand.h"

#include "cli/TerminalText.h"
#include "library/engine/DbConnection.h"
#include "library/engine/LibraryEngine.h"
#include "library/engine/LibraryVersion.h"

#include <QStringList>
#include <QTextStream>

namespace UpgradeCommand {

int Upgrade(const LibrarySettings& settings, QTextStream& out) {
    LibraryVersion::Upgraded done;
    QString named;
    {
        const std::unique_ptr<DbConnection> db = LibraryEngine::Open(settings);
        // The name is read before the upgrade runs.
        named = TerminalText::Escape(LibraryVersion::Named(*db));
        done = LibraryVersion::Upgrade(*db);
    }
    // A library already at Current had nothing to upgrade.
    if (done.before == LibraryVersion::Current) {
        out << "The spell library " << named << " is at version " << done.before << " already"
            << Qt::endl;
    } else {
        out << "Upgraded the spell library " << named << " to version " << LibraryVersion::Current
            << Qt::endl;
    }
    if (done.namesMadeUnique)
        out << "Its spells' names are now held unique, the case of A to Z ignored" << Qt::endl;
    if (done.textIndexMended)
        out << "Its text index was out of step with the spells and is made again" << Qt::endl;
    // Only the first group of clashing names is listed; the rest are only counted. With three
    // groups where the first is "Light" and "LIGHT", the text reads "Light" and "LIGHT" share a
    // name, and 2 more names are shared.
    if (!done.nameClashes.empty()) {
        const QStringList& first = done.nameClashes.front();
        QStringList quoted;
        for (const QString& name : first) quoted.append(u'"' + TerminalText::Escape(name) + u'"');
        const qsizetype more = qsizetype(done.nameClashes.size()) - 1;
        out << "Its spells' names cannot be held unique yet, the case of A to Z ignored: "
            << (quoted.size() == 2 ? quoted.join(QStringLiteral(" and "))
                                   : quoted.join(QStringLiteral(", ")))
            << " share a name"
            << (more == 1  ? QStringLiteral(", and 1 more name is shared")
                : more > 1 ? QStringLiteral(", and %1 more names are shared").arg(more)
                           : QString())
            << ". Keep one spell of each name (\"tw-library verify\" lists them) and run "
               "\"tw-library upgrade\" again."
            << Qt::endl;
    }
    // The status is 0 even when names still clash.
    return 0;
}

}  // namespace UpgradeCommand

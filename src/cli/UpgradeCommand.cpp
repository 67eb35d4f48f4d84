// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/UpgradeCommand.h"

#include "cli/TerminalText.h"
#include "library/engine/DbConnection.h"
#include "library/engine/LibraryEngine.h"
#include "library/engine/LibraryVersion.h"

#include <QTextStream>

namespace UpgradeCommand {

int Upgrade(const LibrarySettings& settings, QTextStream& out) {
    int before = 0;
    QString named;
    {
        const std::unique_ptr<DbConnection> db = LibraryEngine::Open(settings);
        named = TerminalText::Escape(LibraryVersion::Named(*db));
        before = LibraryVersion::Upgrade(*db);
    }
    if (before == LibraryVersion::Current) {
        out << "The spell library " << named << " is at version " << before << " already"
            << Qt::endl;
    } else {
        out << "Upgraded the spell library " << named << " to version " << LibraryVersion::Current
            << Qt::endl;
    }
    return 0;
}

}  // namespace UpgradeCommand

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ConfigCommand.h"

#include "library/engine/LibraryEngine.h"
#include "library/engine/ServerAddress.h"

#include <QFileInfo>

namespace ConfigCommand {

namespace {

// An empty source means no file or variable set the value, so the caller's wording for the default
// is printed in its place.
QString From(const QString& source, const QString& fallback) {
    return source.isEmpty() ? fallback : source;
}

}  // namespace

int Config(const LibrarySettings& settings, const QStringList& files, QTextStream& out) {
    // A server's URI may carry a password: it is shown without it.
    out << "Library/Path=" << LibraryEngine::Shown(settings.path) << "\n"
        << "    from "
        << From(settings.pathSource, QStringLiteral("the default, $XDG_DATA_HOME/tw-viewer"))
        << "\n";
    // For a library on a server, the settings' password is never looked at, so only where such a
    // library gets its password is printed.
    if (ServerAddress::NamesServer(settings.path)) {
        out << "Library/Password not used: a library on a server takes its password from the "
               "URI, PGPASSWORD, ~/.pgpass or a PGSERVICE entry\n";
    } else {
        // Only whether the password is empty is printed, never its text.
        out << "Library/Password " << (settings.password.isEmpty() ? "not set" : "set") << "\n"
            << "    from " << From(settings.passwordSource, QStringLiteral("no file or variable"))
            << "\n";
    }
    out << "Settings files, in the order read (the first that sets a key wins):\n";
    for (const QString& file : files) {
        // Every file is listed whether it exists or not, so the full reading order shows. One that
        // is not a regular file is marked "(none)".
        out << "    " << file << (QFileInfo(file).isFile() ? "" : "  (none)") << "\n";
    }
    out.flush();
    // Printing cannot fail here, so the status is always 0.
    return 0;
}

}  // namespace ConfigCommand

#include "cli/ConfigCommand.h"

#include <QFileInfo>

namespace ConfigCommand {

namespace {

QString from(const QString& source, const QString& fallback) {
    return source.isEmpty() ? fallback : source;
}

}  // namespace

int config(const LibrarySettings& settings, const QStringList& files, QTextStream& out) {
    out << "Library/Path=" << settings.path << "\n"
        << "    from "
        << from(settings.pathSource, QStringLiteral("the default, $XDG_DATA_HOME/tw-viewer"))
        << "\n"
        << "Library/Password " << (settings.password.isEmpty() ? "not set" : "set") << "\n"
        << "    from " << from(settings.passwordSource, QStringLiteral("no file or variable"))
        << "\n"
        << "Settings files, in the order read (the first that sets a key wins):\n";
    for (const QString& file : files) {
        out << "    " << file << (QFileInfo(file).isFile() ? "" : "  (none)") << "\n";
    }
    out.flush();
    return 0;
}

}  // namespace ConfigCommand

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RightsCommand.h"

#include "cli/TerminalText.h"
#include "library/engine/DbConnection.h"
#include "library/engine/LibraryEngine.h"
#include "library/engine/ServerAddress.h"
#include "model/ErrorConversion.h"

#include <QTextStream>

namespace {

QString Rights(ServerRights::Access access) {
    return access == ServerRights::Access::Write ? QStringLiteral("reading and importing")
                                                 : QStringLiteral("reading");
}

// The role as the summary names it.
QString Who(const QString& role) {
    return ServerRights::IsPublic(role) ? QStringLiteral("every login (PUBLIC)")
                                        : u'"' + TerminalText::Escape(role) + u'"';
}

int Failed(const std::exception& e, QTextStream& err) {
    err << "tw-library: " << TerminalText::Escape(ProgramError(e).Description()) << Qt::endl;
    return 1;
}

QString Shown(const LibrarySettings& settings) {
    return TerminalText::Escape(LibraryEngine::Shown(settings.path));
}

}  // namespace

namespace RightsCommand {

std::optional<QString> FileMisuse(const LibrarySettings& settings, const char* command) {
    if (ServerAddress::IsServerUri(settings.path)) return std::nullopt;
    return QStringLiteral(
               "%1 is for a library on a server: a library file has no logins, and "
               "whoever has the file and its password reads and imports")
        .arg(QString::fromLatin1(command));
}

int Grant(const LibrarySettings& settings, const QString& role, ServerRights::Access access,
          QTextStream& out, QTextStream& err) {
    try {
        const std::unique_ptr<DbConnection> db = LibraryEngine::Open(settings);
        ServerRights::Grant(*db, role, access);
    } catch (const std::exception& e) {
        return Failed(e, err);
    }
    out << "Granted " << Rights(access) << " of the spell library at " << Shown(settings) << " to "
        << Who(role) << Qt::endl;
    return 0;
}

int Revoke(const LibrarySettings& settings, const QString& role, QTextStream& out,
           QTextStream& err) {
    std::optional<ServerRights::Access> left;
    try {
        const std::unique_ptr<DbConnection> db = LibraryEngine::Open(settings);
        left = ServerRights::Revoke(*db, role);
    } catch (const std::exception& e) {
        return Failed(e, err);
    }
    out << "Revoked reading and importing of the spell library at " << Shown(settings) << " from "
        << Who(role);
    if (left) {
        out << "; " << Who(role) << " still has " << Rights(*left)
            << " as a member of another role, or through PUBLIC";
    }
    out << Qt::endl;
    return 0;
}

}  // namespace RightsCommand

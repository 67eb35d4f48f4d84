// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RightsCommand.h"

#include "cli/TerminalText.h"
#include "library/engine/DbConnection.h"
#include "library/engine/LibraryEngine.h"
#include "library/engine/ServerAddress.h"

#include <QTextStream>

namespace {

// Write access reads as "reading and importing", and any other access as "reading".
QString Rights(ServerRights::Access access) {
    return access == ServerRights::Access::Write ? QStringLiteral("reading and importing")
                                                 : QStringLiteral("reading");
}

// The role as the summary names it.
QString Who(const QString& role) {
    // The PUBLIC role is described as every login, and any other role is quoted, its name escaped.
    return ServerRights::IsPublic(role) ? QStringLiteral("every login (PUBLIC)")
                                        : u'"' + TerminalText::Escape(role) + u'"';
}

QString Shown(const LibrarySettings& settings) {
    return TerminalText::Escape(LibraryEngine::Shown(settings.path));
}

}  // namespace

namespace RightsCommand {

// A server URI or a keyword string passes with no message; any other path gets the refusal, naming
// the command given, such as "grant".
std::optional<QString> FileMisuse(const LibrarySettings& settings, const char* command) {
    if (ServerAddress::IsServerUri(settings.path) || ServerAddress::IsKeywordString(settings.path))
        return std::nullopt;
    return QStringLiteral(
               "%1 is for a library on a server: a library file has no logins, and "
               "whoever has the file and its password reads and imports")
        .arg(QString::fromLatin1(command));
}

int Grant(const LibrarySettings& settings, const QString& role, ServerRights::Access access,
          QTextStream& out) {
    // The opened connection is handed to ServerRights::Grant, and the success line follows
    // whenever the grant returns.
    ServerRights::Grant(*LibraryEngine::Open(settings), role, access);
    out << "Granted " << Rights(access) << " of the spell library at " << Shown(settings) << " to "
        << Who(role) << Qt::endl;
    return 0;
}

int Revoke(const LibrarySettings& settings, const QString& role, QTextStream& out) {
    // The access the role still has after the revoke, through another role or PUBLIC; when there
    // is none, the line ends after the role's name.
    const std::optional<ServerRights::Access> left =
        ServerRights::Revoke(*LibraryEngine::Open(settings), role);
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

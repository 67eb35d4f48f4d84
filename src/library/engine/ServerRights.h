// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

class DbConnection;

// What a login may do with a library on a server, given and taken by the
// library's owner, and how a refused right is told. Reading needs USAGE on the
// library's schema and SELECT on its five tables; importing needs INSERT,
// UPDATE and DELETE on them as well, which is also what the writers' table lock
// asks for. The identity columns need no right on their sequences.
class ServerRights {
public:
    enum class Access { Read, Write };

    // Gives role exactly the rights of access: --read takes importing away from
    // a role that had it. PUBLIC (any letter case) stands for every login and
    // may only read. Refuses the library's owner, as Revoke does. Run by the
    // library's owner in one transaction; throws DbError, told, naming a role
    // that does not exist or a login that is no owner (whatever rights it has).
    static void Grant(DbConnection& db, const QString& role, Access access);
    // Takes reading and importing away from role, and USAGE on the library's
    // schema unless that is "public", which the database gives everyone and
    // other programs rely on. Refuses the library's owner. Returns what the
    // role may still do as a member of another role or through PUBLIC. Throws
    // DbError, told.
    static std::optional<Access> Revoke(DbConnection& db, const QString& role);
    // Whether a role name means every login.
    static bool IsPublic(const QString& role);

    // The description of a right the server refused (SQLSTATE 42501):
    // serverMessage is its primary message, where the library as shown, login
    // the login refused, writing whether the work was writing. Names the right
    // and the grant command the owner runs.
    static QString Denied(const QString& serverMessage, const QString& where, const QString& login,
                          bool writing);
    // The schema that holds the library's five tables but that the login may
    // not use, for a library the search path does not find; empty when there
    // is none.
    static QString UnusableSchema(DbConnection& db);
    // The description of such a schema.
    static QString SchemaDenied(const QString& schema, const QString& where, const QString& login);
    // The login of a connection to a server.
    static QString Login(DbConnection& db);

private:
    // The tw-library command line that gives role a right.
    static QString GrantCommand(const QString& role, Access access);
};

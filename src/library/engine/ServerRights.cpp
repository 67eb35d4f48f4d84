// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/ServerRights.h"

#include "library/engine/DbConnection.h"
#include "library/engine/DbError.h"
#include "library/engine/DbStatement.h"
#include "library/engine/DbTransaction.h"
#include "library/engine/LibrarySchema.h"
#include "model/TW_Error.h"

#include <QRegularExpression>
#include <QStringList>

#include <vector>

namespace {

// One of the library's tables as the catalogue has it, in the library's schema.
struct CatalogueTable {
    QString oid;
    QString schemaOid;
    QString schema;
    QString name;
    QString owner;
    bool mine = false;  // the login is its owner, or may act as its owner

    QString Qualified() const {
        return DbConnection::Quote(schema) + u'.' + DbConnection::Quote(name);
    }
};

std::vector<CatalogueTable> LibraryTables(DbConnection& db) {
    const std::unique_ptr<DbStatement> find = db.Prepare(QStringLiteral(
        "SELECT c.oid, n.oid, n.nspname, c.relname, pg_get_userbyid(c.relowner), "
        "pg_has_role(c.relowner, 'USAGE') FROM pg_class c JOIN pg_namespace n ON n.oid = "
        "c.relnamespace WHERE c.oid = to_regclass(Cast(?1 As text))"));
    std::vector<CatalogueTable> tables;
    for (const LibrarySchema::Table& table : LibrarySchema::Tables()) {
        find->Bind(1, table.Quoted(db));
        if (!find->Step()) {
            throw DbError::Refused(TW_Error::FileNotFound,
                                   QStringLiteral("The spell library at %1 has no table \"%2\".")
                                       .arg(db.Where(), table.name));
        }
        tables.push_back({find->ColumnText(0), find->ColumnText(1), find->ColumnText(2),
                          find->ColumnText(3), find->ColumnText(4), find->ColumnText(5) == u"t"});
        find->Reset();
    }
    return tables;
}

QString Listed(const std::vector<CatalogueTable>& tables) {
    QStringList names;
    for (const CatalogueTable& table : tables) names.append(table.Qualified());
    return names.join(QStringLiteral(", "));
}

// The role as a statement names it: the keyword for every login, otherwise a
// quoted identifier, whatever the name holds.
QString RoleInSql(const QString& role) {
    return ServerRights::IsPublic(role) ? QStringLiteral("PUBLIC") : DbConnection::Quote(role);
}

// The role as the privilege functions take it: "public" for every login.
QString RoleName(const QString& role) {
    return ServerRights::IsPublic(role) ? QStringLiteral("public") : role;
}

// Only the owner of every table changes their rights: for anyone else the
// server would grant nothing and only warn.
void RequireOwner(DbConnection& db, const std::vector<CatalogueTable>& tables) {
    for (const CatalogueTable& table : tables) {
        if (table.mine) continue;
        throw DbError::Refused(TW_Error::PermissionDenied,
                               QStringLiteral("Only the owner of the spell library at %1 (the role "
                                              "\"%2\") gives rights to it and takes them away; the "
                                              "login \"%3\" is not its owner.")
                                   .arg(db.Where(), table.owner, ServerRights::Login(db)));
    }
}

// The owner's rights are the owner's: neither grant nor revoke changes them.
void RefuseOwner(DbConnection& db, const std::vector<CatalogueTable>& tables, const QString& role) {
    if (ServerRights::IsPublic(role)) return;
    for (const CatalogueTable& table : tables) {
        if (table.owner != role) continue;
        throw DbError::Refused(TW_Error::PermissionDenied,
                               QStringLiteral("The role \"%1\" owns the spell library at %2; "
                                              "its owner's rights are never taken away.")
                                   .arg(role, db.Where()));
    }
}

void RequireRole(DbConnection& db, const QString& role, const QString& more) {
    if (ServerRights::IsPublic(role)) return;
    const std::unique_ptr<DbStatement> found =
        db.Prepare(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = ?1"));
    found->Bind(1, role);
    found->Step();
    if (found->ColumnInt64(0) > 0) return;
    throw DbError::Refused(
        TW_Error::InvalidPropertyValue,
        QStringLiteral("The server of the spell library at %1 has no role \"%2\".%3")
            .arg(db.Where(), role, more));
}

// Whether role holds a privilege on a table, by any role it belongs to.
bool Has(DbConnection& db, const QString& role, const CatalogueTable& table,
         const QString& privilege) {
    const std::unique_ptr<DbStatement> has = db.Prepare(QStringLiteral(
        "SELECT has_table_privilege(Cast(?1 As text), Cast(?2 As oid), Cast(?3 As text))"));
    has->Bind(1, RoleName(role));
    has->Bind(2, table.oid);
    has->Bind(3, privilege);
    has->Step();
    return has->ColumnText(0) == u"t";
}

}  // namespace

bool ServerRights::IsPublic(const QString& role) {
    return role.compare(u"public", Qt::CaseInsensitive) == 0;
}

QString ServerRights::Login(DbConnection& db) {
    const std::unique_ptr<DbStatement> user = db.Prepare(QStringLiteral("SELECT current_user"));
    user->Step();
    return user->ColumnText(0);
}

void ServerRights::Grant(DbConnection& db, const QString& role, Access access) {
    // Any login could otherwise take the writers' lock and stall every import,
    // or empty the library.
    if (IsPublic(role) && access == Access::Write) {
        throw DbError::Refused(
            TW_Error::PermissionDenied,
            QStringLiteral("PUBLIC may only read a spell library: give importing to "
                           "each player's login, or to a group role."));
    }
    try {
        // Asked before the writers' lock, which a login that may only read
        // cannot take: it is told who may grant, not how to import.
        RequireOwner(db, LibraryTables(db));
        DbTransaction transaction(db);
        const std::vector<CatalogueTable> tables = LibraryTables(db);
        RequireOwner(db, tables);
        RequireRole(db, role, QStringLiteral(" Make it first (CREATE ROLE in psql)."));
        RefuseOwner(db, tables, role);
        const QString who = RoleInSql(role);
        const QString on = Listed(tables);
        const CatalogueTable& first = tables.front();
        db.Exec(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2")
                    .arg(DbConnection::Quote(first.schema), who));
        db.Exec(QStringLiteral("GRANT SELECT ON TABLE %1 TO %2").arg(on, who));
        // --read after --write takes importing away: the role has exactly what it is given.
        db.Exec((access == Access::Write
                     ? QStringLiteral("GRANT INSERT, UPDATE, DELETE ON TABLE %1 TO %2")
                     : QStringLiteral("REVOKE INSERT, UPDATE, DELETE ON TABLE %1 FROM %2"))
                    .arg(on, who));
        // The schema may belong to someone else, who alone can let the role in:
        // the server then grants nothing and only warns.
        const std::unique_ptr<DbStatement> usable = db.Prepare(QStringLiteral(
            "SELECT has_schema_privilege(Cast(?1 As text), Cast(?2 As oid), 'USAGE'), "
            "pg_get_userbyid(nspowner) FROM pg_namespace WHERE oid = Cast(?2 As oid)"));
        usable->Bind(1, RoleName(role));
        usable->Bind(2, first.schemaOid);
        usable->Step();
        if (usable->ColumnText(0) != u"t") {
            throw DbError::Refused(
                TW_Error::PermissionDenied,
                QStringLiteral("The schema \"%1\" that holds the spell library at %2 "
                               "belongs to the role \"%3\", and only it can let %4 "
                               "use it (GRANT USAGE ON SCHEMA %5 TO %4 in psql). "
                               "Nothing was granted.")
                    .arg(first.schema, db.Where(), usable->ColumnText(1), who,
                         DbConnection::Quote(first.schema)));
        }
        transaction.Commit();
    } catch (const DbError& e) {
        throw e.Retold();
    }
}

std::optional<ServerRights::Access> ServerRights::Revoke(DbConnection& db, const QString& role) {
    try {
        RequireOwner(db, LibraryTables(db));
        DbTransaction transaction(db);
        const std::vector<CatalogueTable> tables = LibraryTables(db);
        RequireOwner(db, tables);
        RequireRole(db, role, QString());
        RefuseOwner(db, tables, role);
        const QString who = RoleInSql(role);
        db.Exec(QStringLiteral("REVOKE ALL ON TABLE %1 FROM %2").arg(Listed(tables), who));
        const CatalogueTable& first = tables.front();
        if (first.schema != u"public") {
            db.Exec(QStringLiteral("REVOKE USAGE ON SCHEMA %1 FROM %2")
                        .arg(DbConnection::Quote(first.schema), who));
        }
        // What the role may still do as a member of another role, or as every
        // login may.
        std::optional<Access> left;
        if (Has(db, role, first, QStringLiteral("SELECT"))) left = Access::Read;
        if (Has(db, role, first, QStringLiteral("INSERT"))) left = Access::Write;
        transaction.Commit();
        return left;
    } catch (const DbError& e) {
        throw e.Retold();
    }
}

QString ServerRights::GrantCommand(const QString& role, Access access) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.@-]+$"));
    QString shown = role;
    if (!plain.match(role).hasMatch()) {
        shown.replace(u'\'', QStringLiteral("'\\''"));
        shown = u'\'' + shown + u'\'';
    }
    return QStringLiteral("tw-library grant %1 %2")
        .arg(shown, access == Access::Write ? QStringLiteral("--write") : QStringLiteral("--read"));
}

QString ServerRights::Denied(const QString& serverMessage, const QString& where,
                             const QString& login, bool writing) {
    // Making indexes or storing the version needs the owner, whatever was granted.
    if (serverMessage.startsWith(u"must be owner")) {
        return QStringLiteral(
                   "The login \"%1\" may not change the tables of the spell library "
                   "at %2 (the server says: %3). Its owner brings them up to date "
                   "with \"tw-library upgrade\".")
            .arg(login, where, serverMessage);
    }
    return QStringLiteral(
               "The login \"%1\" has no right to %2 the spell library at %3 (the "
               "server says: %4). Its owner gives that right with \"%5\".")
        .arg(login, writing ? QStringLiteral("import into") : QStringLiteral("read"), where,
             serverMessage, GrantCommand(login, writing ? Access::Write : Access::Read));
}

QString ServerRights::UnusableSchema(DbConnection& db) {
    QStringList names;
    for (const LibrarySchema::Table& table : LibrarySchema::Tables())
        names.append(u'\'' + table.name + u'\'');
    const std::unique_ptr<DbStatement> schema = db.Prepare(
        QStringLiteral("SELECT n.nspname FROM pg_namespace n WHERE NOT has_schema_privilege(n.oid, "
                       "'USAGE') AND (SELECT count(DISTINCT c.relname) FROM pg_class c WHERE "
                       "c.relnamespace = n.oid AND c.relkind IN ('r', 'p') AND c.relname IN "
                       "(%1)) = %2 ORDER BY n.nspname LIMIT 1")
            .arg(names.join(QStringLiteral(", ")))
            .arg(names.size()));
    return schema->Step() ? schema->ColumnText(0) : QString();
}

QString ServerRights::SchemaDenied(const QString& schema, const QString& where,
                                   const QString& login) {
    return QStringLiteral(
               "The login \"%1\" has no right to use the schema \"%2\" that holds the "
               "spell library at %3. Its owner gives the right to read it with \"%4\".")
        .arg(login, schema, where, GrantCommand(login, Access::Read));
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/SchemaExposure.h"

#include "library/engine/DbConnection.h"
#include "library/engine/DbStatement.h"
#include "library/engine/LibrarySchema.h"

#include <QScopeGuard>

std::vector<SchemaExposure::Opening> SchemaExposure::Find(DbConnection& db) {
    std::vector<Opening> openings;
    if (db.TablesSchema().isEmpty()) return openings;
    db.BeginRead();
    const auto ended = qScopeGuard([&db] {
        try {
            db.Rollback();
        } catch (const DbError&) {
        }
    });
    // The session's search_path is pinned to the library's schema: the one
    // it started with (the login's, the database's, the address's options)
    // is what it would have met.
    db.Exec(QStringLiteral("SET LOCAL search_path TO DEFAULT"));
    // Roles that act as the owner, the server's superusers and its own
    // predefined roles are no other login.
    const std::unique_ptr<DbStatement> found = db.Prepare(QStringLiteral(
        "WITH lib AS (SELECT c.relowner AS owner, c.relnamespace AS home FROM pg_class c WHERE "
        "c.oid = to_regclass(Cast(?1 As text))), path AS (SELECT n.oid, n.nspname, p.i FROM "
        "unnest(current_schemas(false)) WITH ORDINALITY AS p(s, i) JOIN pg_namespace n ON "
        "n.nspname = p.s), seen AS (SELECT path.oid, path.nspname, path.i FROM path WHERE "
        "path.i <= coalesce((SELECT i FROM path WHERE oid = (SELECT home FROM lib)), 0) UNION "
        "SELECT n.oid, n.nspname, 2147483647::bigint FROM pg_namespace n WHERE n.oid = (SELECT "
        "home "
        "FROM lib) AND n.oid NOT IN (SELECT oid FROM path)), others AS (SELECT r.oid, "
        "r.rolname FROM pg_roles r, lib WHERE r.oid <> lib.owner AND NOT r.rolsuper AND NOT "
        "pg_has_role(r.oid, lib.owner, 'MEMBER') AND r.rolname NOT LIKE 'pg!_%' ESCAPE '!') "
        "SELECT seen.nspname, seen.i, o.rolname FROM seen JOIN others o ON "
        "has_schema_privilege(o.oid, seen.oid, 'CREATE') UNION ALL SELECT '', "
        "2147483648::bigint, o.rolname FROM others o WHERE has_database_privilege(o.oid, "
        "current_database(), 'CREATE') ORDER BY 2, 3"));
    found->Bind(1, LibrarySchema::Of(LibrarySchema::SchoolNames).Quoted(db));
    while (found->Step()) {
        if (openings.empty() || found->ColumnText(1) != openings.back().order)
            openings.push_back({found->ColumnText(0), {}, found->ColumnText(1)});
        openings.back().roles.append(found->ColumnText(2));
    }
    return openings;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/ServerLibrary.h"

#include "library/engine/DbTransaction.h"
#include "library/engine/LibrarySchema.h"
#include "library/engine/LibraryVersion.h"
#include "library/engine/LookupIndex.h"
#include "library/engine/PgConnection.h"
#include "library/engine/ServerAddress.h"
#include "library/engine/ServerRights.h"
#include "library/engine/TextIndex.h"
#include "model/TW_Error.h"

#include <libpq-fe.h>

namespace {

std::unique_ptr<PgConnection> Connect(const QString& uri) {
    try {
        return std::make_unique<PgConnection>(uri);
    } catch (const DbError& e) {
        throw e.Retold();
    }
}

// What the database has of each of the library's tables, in the order of the
// schema, asked in one request: on a network each request is a round trip.
struct TableState {
    QString name;
    bool present = false;
    // The schema the name resolves to through the search_path.
    QString schema;
    // The library's schema: the first of the search_path that holds all five
    // tables, the same for every table; empty when none does. A table of the
    // same name that another login makes in a schema before it (one named
    // after the owner, say) is never taken for the library's.
    QString home;
    // The table in the library's schema: its owner, and whether it has the
    // rowid column this program keeps the stored order by (tables made by
    // hand rather than by tw-library create lack it).
    QString owner;
    bool numbered = false;
};

std::vector<TableState> Inspect(PgConnection& db) {
    QStringList names;
    for (const LibrarySchema::Table& table : LibrarySchema::Tables())
        names.append(u'\'' + table.name + u'\'');  // the schema's own names hold no quote
    const PgConnection::Result found = db.Run(
        ("WITH names AS (SELECT u.t, u.i FROM unnest(ARRAY[" + names.join(u',') +
         "]::text[]) WITH ORDINALITY AS u(t, i)), home AS (SELECT n.oid, n.nspname FROM "
         "unnest(current_schemas(false)) WITH ORDINALITY AS p(s, i) JOIN pg_namespace n ON "
         "n.nspname = p.s WHERE (SELECT count(*) FROM pg_class c WHERE c.relnamespace = n.oid "
         "AND c.relkind IN ('r', 'p') AND c.relname IN (SELECT t FROM names)) = (SELECT "
         "count(*) FROM names) ORDER BY p.i LIMIT 1) "
         "SELECT names.t, r.oid IS NOT NULL, coalesce(rn.nspname, ''), coalesce((SELECT "
         "nspname FROM home), ''), coalesce(pg_get_userbyid(h.relowner), ''), EXISTS (SELECT 1 "
         "FROM pg_attribute a WHERE a.attrelid = h.oid AND a.attname = 'rowid' AND NOT "
         "a.attisdropped) FROM names LEFT JOIN pg_class r ON r.oid = "
         "to_regclass(quote_ident(names.t)) LEFT JOIN pg_namespace rn ON rn.oid = "
         "r.relnamespace LEFT JOIN pg_class h ON h.relname = names.t AND h.relkind IN ('r', "
         "'p') AND h.relnamespace = (SELECT oid FROM home) ORDER BY names.i")
            .toUtf8());
    std::vector<TableState> tables;
    for (int row = 0; row < PQntuples(found.get()); ++row) {
        const auto text = [&](int column) {
            return QString::fromUtf8(PQgetvalue(found.get(), row, column));
        };
        tables.push_back({text(0), text(1) == u"t", text(2), text(3), text(4), text(5) == u"t"});
    }
    return tables;
}

// The library's schema, its five tables there and owned by one role, or a
// refusal that says why the database holds no one library.
QString RequireOneHome(const std::vector<TableState>& tables, const QString& where) {
    const QString home = tables.front().home;
    if (home.isEmpty()) {
        QStringList schemas;
        for (const TableState& table : tables) {
            const QString shown = u'"' + table.schema + u'"';
            if (!schemas.contains(shown)) schemas.append(shown);
        }
        throw DbError::Refused(
            TW_Error::InvalidPropertyValue,
            QStringLiteral("The spell library at %1 is split over the schemas %2: a library's "
                           "five tables are in one schema. It was left unchanged.")
                .arg(where, schemas.join(QStringLiteral(", "))));
    }
    QStringList owners;
    for (const TableState& table : tables) {
        const QString shown = u'"' + table.owner + u'"';
        if (!owners.contains(shown)) owners.append(shown);
    }
    if (owners.size() > 1) {
        throw DbError::Refused(
            TW_Error::InvalidPropertyValue,
            QStringLiteral("The tables of the spell library at %1 (in the schema \"%2\") belong "
                           "to the roles %3: a library's five tables have one owner. It was "
                           "left unchanged.")
                .arg(where, home, owners.join(QStringLiteral(", "))));
    }
    return home;
}

QStringList PresentTables(const std::vector<TableState>& tables) {
    QStringList present;
    for (const TableState& table : tables) {
        if (table.present) present.append(table.name);
    }
    return present;
}

}  // namespace

std::unique_ptr<DbConnection> ServerLibrary::Open(const QString& uri) {
    std::unique_ptr<PgConnection> db = Connect(uri);
    try {
        const std::vector<TableState> states = Inspect(*db);
        const QStringList tables = PresentTables(states);
        // The search path passes by a schema the login may not use.
        if (const QString schema = tables.isEmpty() ? ServerRights::UnusableSchema(*db) : QString();
            !schema.isEmpty()) {
            throw DbError::Refused(
                TW_Error::PermissionDenied,
                ServerRights::SchemaDenied(schema, db->Where(), ServerRights::Login(*db)));
        }
        if (tables.size() != int(LibrarySchema::Tables().size())) {
            throw DbError::Refused(
                TW_Error::FileNotFound,
                tables.isEmpty()
                    ? QStringLiteral("The database at %1 holds no spell library. \"tw-library "
                                     "create\" makes one there.")
                          .arg(db->Where())
                    : QStringLiteral("The database at %1 holds only part of a spell library "
                                     "(%2 of its five tables). It was left unchanged.")
                          .arg(db->Where(), QString::number(tables.size())));
        }
        const QString home = RequireOneHome(states, db->Where());
        for (const TableState& table : states) {
            if (table.numbered) continue;
            throw DbError::Refused(
                TW_Error::InvalidPropertyValue,
                QStringLiteral("The table \"%1\" of the library at %2 has no rowid "
                               "column, which keeps the order rows were stored in: "
                               "make the library with \"tw-library create\" and "
                               "\"tw-library copy\" the spells into it.")
                    .arg(table.name, db->Where()));
        }
        db->SetLibrarySchema(home);
    } catch (const DbError& e) {
        throw e.Retold();
    }
    return db;
}

std::unique_ptr<DbConnection> ServerLibrary::OpenToCheck(const QString& uri) {
    std::unique_ptr<PgConnection> db = Connect(uri);
    try {
        for (const TableState& table : Inspect(*db)) {
            if (table.name == LibrarySchema::Of(LibrarySchema::SchoolNames).name && table.present)
                db->SetLibrarySchema(table.schema);
        }
    } catch (const DbError& e) {
        throw e.Retold();
    }
    return db;
}

void ServerLibrary::Create(const QString& uri, const QStringList& schools) {
    std::unique_ptr<PgConnection> db = Connect(uri);
    const QString where = db->Where();
    try {
        // Under the writers' lock (the advisory part: there are no tables to
        // lock yet), so two people creating at once make one library.
        DbTransaction transaction(*db);
        const QStringList tables = PresentTables(Inspect(*db));
        if (!tables.isEmpty()) {
            throw DbError::Refused(
                TW_Error::PathFileAccess,
                QStringLiteral("The database at %1 already has the table \"%2\"; a "
                               "new library is never made over an existing one.")
                    .arg(where, tables.first()));
        }
        // Made in one named schema, the one CREATE TABLE would choose: the
        // first of the search_path that exists, and no other until the end.
        const PgConnection::Result schema = db->Run("SELECT current_schema()");
        if (!PQgetisnull(schema.get(), 0, 0))
            db->SetLibrarySchema(QString::fromUtf8(PQgetvalue(schema.get(), 0, 0)));
        db->Exec(LibrarySchema::CreateStatements(
            *db, QStringLiteral("text"),
            QStringLiteral("rowid bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY")));
        LookupIndex::Create(*db);
        TextIndex::Create(*db);
        LibrarySchema::AddSchools(*db, schools);
        LibraryVersion::Store(*db);
        transaction.Commit();
    } catch (const DbError& e) {
        throw e.Retold(
            QStringLiteral("Cannot create the spell library at %1: %2").arg(where, e.Message()));
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/ServerLibrary.h"

#include "library/engine/DbTransaction.h"
#include "library/engine/LibrarySchema.h"
#include "library/engine/LibraryVersion.h"
#include "library/engine/LookupIndex.h"
#include "library/engine/PgConnection.h"
#include "library/engine/ServerAddress.h"
#include "library/engine/ServerRights.h"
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
    // Has the rowid column this program keeps the stored order by; tables
    // made by hand rather than by tw-library create lack it.
    bool numbered = false;
    // The schema the name resolves to through the search_path.
    QString schema;
};

std::vector<TableState> Inspect(PgConnection& db) {
    QStringList names;
    for (const LibrarySchema::Table& table : LibrarySchema::Tables())
        names.append(u'\'' + table.name + u'\'');  // the schema's own names hold no quote
    const PgConnection::Result found = db.Run(
        ("SELECT u.t, c.oid IS NOT NULL, EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid "
         "= c.oid AND a.attname = 'rowid' AND NOT a.attisdropped), coalesce(n.nspname, '') "
         "FROM unnest(ARRAY[" +
         names.join(u',') +
         "]::text[]) WITH ORDINALITY AS u(t, i) LEFT JOIN pg_class c ON c.oid = "
         "to_regclass(quote_ident(u.t)) LEFT JOIN pg_namespace n ON n.oid = c.relnamespace "
         "ORDER BY u.i")
            .toUtf8());
    std::vector<TableState> tables;
    for (int row = 0; row < PQntuples(found.get()); ++row) {
        const auto text = [&](int column) {
            return QString::fromUtf8(PQgetvalue(found.get(), row, column));
        };
        tables.push_back({text(0), text(1) == u"t", text(2) == u"t", text(3)});
    }
    return tables;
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
        // Writers lock the library in the schema its tables resolve to, which
        // need not be the first of the search_path.
        for (const TableState& table : states) {
            if (table.name == LibrarySchema::Of(LibrarySchema::SchoolNames).name)
                db->SetLibrarySchema(table.schema);
        }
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
        if (!PQgetisnull(schema.get(), 0, 0)) {
            db->Exec(
                QStringLiteral("SET LOCAL search_path TO %1")
                    .arg(DbConnection::Quote(QString::fromUtf8(PQgetvalue(schema.get(), 0, 0)))));
        }
        db->Exec(LibrarySchema::CreateStatements(
            QStringLiteral("text"),
            QStringLiteral("rowid bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY")));
        LookupIndex::Create(*db);
        LibrarySchema::AddSchools(*db, schools);
        LibraryVersion::Store(*db);
        transaction.Commit();
    } catch (const DbError& e) {
        throw e.Retold(
            QStringLiteral("Cannot create the spell library at %1: %2").arg(where, e.Message()));
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/ServerLibrary.h"

#include "library/engine/DbStatement.h"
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

const QString Source = QStringLiteral("TW_Library");

std::unique_ptr<PgConnection> Connect(const QString& uri) {
    try {
        return std::make_unique<PgConnection>(uri);
    } catch (const DbError& e) {
        throw TW_Error(e.Code(), Source, e.Message());
    }
}

// The library's tables the database has, in the order of the schema.
QStringList PresentTables(DbConnection& db) {
    const std::unique_ptr<DbStatement> present =
        db.Prepare(QStringLiteral("SELECT to_regclass(quote_ident(Cast(?1 As text))) IS NOT NULL"));
    QStringList tables;
    for (const LibrarySchema::Table& table : LibrarySchema::Tables()) {
        present->Bind(1, table.name);
        present->Step();
        if (present->ColumnText(0) == u"t") tables.append(table.name);
        present->Reset();
    }
    return tables;
}

// The library's tables that lack the rowid column this program keeps the
// stored order by: tables made by hand rather than by tw-library create.
QStringList TablesWithoutRowid(DbConnection& db) {
    const std::unique_ptr<DbStatement> has = db.Prepare(QStringLiteral(
        "SELECT count(*) FROM pg_attribute WHERE attrelid = to_regclass(quote_ident(Cast(?1 As "
        "text))) AND attname = 'rowid' AND NOT attisdropped"));
    QStringList tables;
    for (const LibrarySchema::Table& table : LibrarySchema::Tables()) {
        has->Bind(1, table.name);
        has->Step();
        if (has->ColumnInt64(0) == 0) tables.append(table.name);
        has->Reset();
    }
    return tables;
}

}  // namespace

std::unique_ptr<DbConnection> ServerLibrary::Open(const QString& uri) {
    std::unique_ptr<PgConnection> db = Connect(uri);
    try {
        const QStringList tables = PresentTables(*db);
        // The search path passes by a schema the login may not use.
        if (const QString schema = tables.isEmpty() ? ServerRights::UnusableSchema(*db) : QString();
            !schema.isEmpty()) {
            throw TW_Error(
                TW_Error::PermissionDenied, Source,
                ServerRights::SchemaDenied(schema, db->Where(), ServerRights::Login(*db)));
        }
        if (tables.size() != int(LibrarySchema::Tables().size())) {
            throw TW_Error(
                TW_Error::FileNotFound, Source,
                tables.isEmpty()
                    ? QStringLiteral("The database at %1 holds no spell library. \"tw-library "
                                     "create\" makes one there.")
                          .arg(db->Where())
                    : QStringLiteral("The database at %1 holds only part of a spell library "
                                     "(%2 of its five tables). It was left unchanged.")
                          .arg(db->Where())
                          .arg(tables.size()));
        }
        const QStringList unnumbered = TablesWithoutRowid(*db);
        if (!unnumbered.isEmpty()) {
            throw TW_Error(TW_Error::InvalidPropertyValue, Source,
                           QStringLiteral("The table \"%1\" of the library at %2 has no rowid "
                                          "column, which keeps the order rows were stored in: "
                                          "make the library with \"tw-library create\" and "
                                          "\"tw-library copy\" the spells into it.")
                               .arg(unnumbered.first(), db->Where()));
        }
        // Writers lock the library in the schema its tables resolve to, which
        // need not be the first of the search_path.
        const PgConnection::Result schema = db->Run(
            "SELECT n.nspname FROM pg_class c JOIN pg_namespace n ON n.oid = "
            "c.relnamespace WHERE c.oid = to_regclass('\"Sphere Names\"')");
        if (PQntuples(schema.get()) == 1)
            db->SetLibrarySchema(QString::fromUtf8(PQgetvalue(schema.get(), 0, 0)));
    } catch (const DbError& e) {
        throw TW_Error(e.Code(), Source, e.Message());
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
        const QStringList tables = PresentTables(*db);
        if (!tables.isEmpty()) {
            throw TW_Error(TW_Error::PathFileAccess, Source,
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
        throw TW_Error(
            e.Code(), Source,
            QStringLiteral("Cannot create the spell library at %1: %2").arg(where, e.Message()));
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class DbConnection;

// The version of a library's tables, kept where the library's other readers
// pass it by: in a file, the header field PRAGMA user_version (which the
// sqlcipher shell reads and writes as any other); on a server, the comment on
// the table "Sphere Names", "TW Viewer spell library, version N" (which psql's
// \dt+ shows and pg_dump keeps; that table because importers lock it anyway and
// it is rarely written, so the comment's lock never waits for a vacuum).
//
// Version 1 is the five tables of LibrarySchema with the lookup indexes of
// LookupIndex. A library without a version (0, or another comment) was made
// before versions were stored, and is version 1. A change to the tables raises
// Current and adds its step to Upgrade.
class LibraryVersion {
public:
    static constexpr int Current = 1;

    // The version stored with the library; 0 when none is.
    static int Stored(DbConnection& db);
    // Refuses a library of a newer version than this program knows. Throws
    // DbError, told.
    static void RequireKnown(DbConnection& db);
    // Stores Current, in the caller's write transaction.
    static void Store(DbConnection& db);
    // At the start of every import, in its transaction: a library without a
    // version gets Current when the login may change its tables; a login that
    // may not goes on and is told, as a WorkReport notice, what its owner runs.
    static void BringUpToDate(DbConnection& db);
    // Brings the library up to Current in a transaction of its own (its lookup
    // indexes too) and returns the version it had; on a server only its owner
    // may. Throws DbError, told.
    static int Upgrade(DbConnection& db);
    // The library as a sentence names it: "the file" or "at the address".
    static QString Named(DbConnection& db);

private:
    struct Found {
        int version = 0;
        bool mayChange = true;  // the login may change the tables
        QString owner;          // on a server, the role that owns them
    };
    static Found Look(DbConnection& db);
    // Refuses to upgrade a library the login may not change, naming its owner.
    static void RequireMayChange(DbConnection& db, const Found& found);
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class DbConnection;

// The version of a library's tables, kept where the library's other readers
// pass it by: in a file, the header field PRAGMA user_version (which the
// sqlcipher shell reads and writes as any other); on a server, the comment on
// the table "Sphere Names", "TW Viewer spell library, version N" (which psql's
// \dt+ shows and pg_dump keeps; that table because importers lock it anyway and
// it is rarely written, so the comment's lock never waits for a vacuum).
//
// Version 1 is the five tables of LibrarySchema with the lookup indexes of
// LookupIndex. Version 2 holds the spells' names unique where they allow it
// (LookupIndex::MakeUnique) and adds the index of the spells' text
// (TextIndex). A library without a version (0, or another comment) was made
// before versions were stored, and is version 1. The version is stored only by
// a new library's create and by upgrade, never by an import: programs refuse a
// library of a newer version than theirs, so storing one is the owner's choice.
// A change to the tables raises Current and adds its step to Upgrade's steps.
class LibraryVersion {
public:
    static constexpr int Current = 2;
    // From this version on, every program that writes the library takes the
    // writers' table lock: the advisory lock of older programs is not taken.
    static constexpr int TableLockOnly = 2;

    // The version stored with the library; 0 when none is.
    static int Stored(DbConnection& db);
    // The same on a server as an SQL expression, the version table (quoted,
    // with its schema) given as an SQL literal: statements that must not wait
    // a round trip for it ask inside.
    static QByteArray StoredOnServer(const QByteArray& tableLiteral);
    // Refuses a library of a newer version than this program knows. Throws
    // DbError, told.
    static void RequireKnown(DbConnection& db);
    // Stores Current, in the caller's write transaction.
    static void Store(DbConnection& db);
    // What an upgrade did.
    struct Upgraded {
        int before = 0;  // the version stored before
        // The spells' names' unique index (LookupIndex::MakeUnique).
        bool namesMadeUnique = false;
        std::vector<QStringList> nameClashes;
        // The text index was out of step with the spells and is filled again.
        bool textIndexMended = false;
    };
    // Brings the library up to Current in a transaction of its own, step by
    // step, each step making only what the library lacks (so a dropped lookup
    // index is made again at any version); on a server only its owner may.
    // Throws DbError, told.
    static Upgraded Upgrade(DbConnection& db);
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

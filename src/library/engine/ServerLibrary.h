// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class DbConnection;

// A spell library in a database on a PostgreSQL server, shared by everyone who
// connects to it: the same five tables as a library file, each with a rowid
// column that keeps the order rows were stored in.
class ServerLibrary {
public:
    // Connects and checks that the database holds a library. Throws DbError,
    // told with a description for the user; nothing is created or changed here.
    static std::unique_ptr<DbConnection> Open(const QString& uri);
    // Connects to a library to check it: missing tables are for the check to
    // find, not a reason to refuse it. Throws DbError, told.
    static std::unique_ptr<DbConnection> OpenToCheck(const QString& uri);
    // Makes the five tables, their lookup indexes and the given schools in the
    // database, in one transaction. Refuses a database that has any of the
    // tables already. Throws DbError, told.
    static void Create(const QString& uri, const QStringList& schools);
};

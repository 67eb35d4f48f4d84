// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class DbConnection;

// Where a login other than the owner of a server library could make tables or
// functions: in the library's own schema, in a schema the login's search_path
// names before it (one that could hold a whole planted library, found first),
// or in the database itself, where such a login could make a schema of a name
// the search_path asks for first (one named after a login, say). The library
// never uses what is made there in place of its own, but a group is better
// told.
class SchemaExposure {
public:
    struct Opening {
        QString schema;     // empty: the database, where schemas are made
        QStringList roles;  // the roles that may create there, in name order
        QString order;      // where it comes in the search_path
    };

    // The openings of the library db holds, the database's last; none on a
    // library file. db is an opened library; throws DbError.
    static std::vector<Opening> Find(DbConnection& db);
};

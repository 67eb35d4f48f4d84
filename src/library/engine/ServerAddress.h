// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A library on a database server is named by a connection URI in libpq's
// syntax, postgresql://user@host:port/dbname?sslmode=...
class ServerAddress {
public:
    // Whether a library path is such a URI rather than a file.
    static bool IsServerUri(const QString& path);
    // The URI as messages may show it: a password in the user part or among
    // the parameters is left out.
    static QString WithoutPassword(const QString& uri);
};

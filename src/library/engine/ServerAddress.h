// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A library on a database server is named by a connection URI in libpq's
// syntax, postgresql://user@host:port/dbname?sslmode=...
class ServerAddress {
public:
    // Whether a library path is such a URI rather than a file: it starts with
    // postgresql:// or postgres:// in lower case, exactly as libpq tells a URI
    // from a database name.
    static bool IsServerUri(const QString& path);
    // Whether it starts with one of those schemes in another letter case:
    // libpq would take the whole text for a database name, and as a file name
    // it is surely a mistake, so such a path is refused.
    static bool HasMiscasedScheme(const QString& path);
    // Either of the two: the path names no file.
    static bool NamesServer(const QString& path) {
        return IsServerUri(path) || HasMiscasedScheme(path);
    }
    // The URI as messages may show it, rebuilt from libpq's own reading of it
    // without the password and the key's passphrase, whatever characters they
    // hold; libpq and the person then agree on what the address names.
    static QString WithoutPassword(const QString& uri);
    // The text shown for an address libpq cannot read, whose parts cannot be
    // told from a password.
    static QString Unreadable(const QString& uri);
};

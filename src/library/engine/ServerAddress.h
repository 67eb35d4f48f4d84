// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct _PQconninfoOption;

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
    // Whether it is no URI but a connection string of libpq's keywords,
    // host=... dbname=... password=...: libpq reads it and names at least one
    // keyword. The program takes only URIs, and such a path is refused.
    static bool IsKeywordString(const QString& path);
    // Any of the three: the path names no file.
    static bool NamesServer(const QString& path) {
        return IsServerUri(path) || HasMiscasedScheme(path) || IsKeywordString(path);
    }
    // The URI as messages may show it, rebuilt from libpq's own reading of it
    // without the password and the key's passphrase, whatever characters they
    // hold; libpq and the person then agree on what the address names. A
    // keyword string is shown as its keywords, without those too.
    static QString WithoutPassword(const QString& uri);
    // A keyword string as the URI that names the same server, without its
    // secrets.
    static QString AsUri(const QString& keywords);
    // The text shown for an address libpq cannot read, whose parts cannot be
    // told from a password.
    static QString Unreadable(const QString& uri);

private:
    // The address libpq read, as a URI of that scheme, without its secrets.
    static QString Rebuilt(const QString& scheme, const _PQconninfoOption* options);
};

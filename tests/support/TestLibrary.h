#pragma once

#include "library/LibrarySettings.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class DbConnection;

// A new spell library with the standard schools in a folder of its own, which
// the window's TW_Library finds through TW_LIBRARY and TW_LIBRARY_PASSWORD; or,
// onServer, in a database of its own on the test server, found through
// TW_LIBRARY (a URI without the password) and PGPASSWORD.
class TestLibrary {
public:
    explicit TestLibrary(bool onServer = false);
    ~TestLibrary();

    const LibrarySettings& Settings() const { return m_settings; }
    // Points the window at a library file that does not exist.
    void MakeMissing();
    QString MissingPath() const;
    // The rows of a query, each row's columns joined with "|", in the query's order.
    QStringList Rows(const QString& sql) const;

private:
    QTemporaryDir m_folder;
    LibrarySettings m_settings;
    // Keying a connection is slow on purpose; one reader serves every query.
    mutable std::unique_ptr<DbConnection> m_reader;
};

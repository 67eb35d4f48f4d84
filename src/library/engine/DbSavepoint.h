// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class DbConnection;

// A savepoint for the length of a scope: its writes stay only if released.
// Outside a transaction it begins one of its own.
class DbSavepoint {
public:
    explicit DbSavepoint(DbConnection& db);
    ~DbSavepoint();
    DbSavepoint(const DbSavepoint&) = delete;
    DbSavepoint& operator=(const DbSavepoint&) = delete;

    void Release();

private:
    DbConnection& m_db;
    bool m_open = true;
};

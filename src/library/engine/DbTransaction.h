// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class DbConnection;

// A write transaction for the length of a scope: begun at once (so another
// writer is met at the start, not half-way), rolled back unless committed.
class DbTransaction {
public:
    explicit DbTransaction(DbConnection& db);
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    void Commit();

private:
    DbConnection& m_db;
    bool m_open = true;
};

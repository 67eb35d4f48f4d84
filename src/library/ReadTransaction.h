// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class DbConnection;

// One state of the library for the reads in a scope: the spells and their
// schools, or the spellbooks and their lists, come from the same moment.
class ReadTransaction {
public:
    explicit ReadTransaction(DbConnection& db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    DbConnection& m_db;
};

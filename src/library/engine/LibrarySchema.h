// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class DbConnection;

// The five tables of a spell library and their columns, as every engine
// stores them. Every value is text; Description holds long multi-line text.
class LibrarySchema {
public:
    struct Table {
        QString name;
        QStringList columns;
    };
    static const std::vector<Table>& Tables();

    // CREATE TABLE statements, each column of the given type; rowid, when
    // given, is a first column that stands for the engine's row number.
    static QString CreateStatements(const QString& columnType, const QString& rowid = {});
    // Fills Sphere Names with the given school names, in their order.
    static void AddSchools(DbConnection& db, const QStringList& schools);
};

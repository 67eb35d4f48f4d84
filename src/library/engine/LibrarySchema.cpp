// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/LibrarySchema.h"

#include "library/engine/DbConnection.h"
#include "library/engine/DbStatement.h"

const std::vector<LibrarySchema::Table>& LibrarySchema::Tables() {
    static const std::vector<Table> tables = {
        {QStringLiteral("Sphere Names"), {QStringLiteral("Sphere_Name")}},
        {QStringLiteral("Spells"),
         {QStringLiteral("Name"), QStringLiteral("Lvl"), QStringLiteral("Frequency"),
          QStringLiteral("Book"), QStringLiteral("Page"), QStringLiteral("Components"),
          QStringLiteral("Range"), QStringLiteral("Duration"), QStringLiteral("Area of Effect"),
          QStringLiteral("Casting Time"), QStringLiteral("Casting Time Type"),
          QStringLiteral("Saving Throw"), QStringLiteral("Description"), QStringLiteral("Author")}},
        {QStringLiteral("SpellandSphere"), {QStringLiteral("Name"), QStringLiteral("Sphere")}},
        {QStringLiteral("SpellCasters"),
         {QStringLiteral("Spellbook"), QStringLiteral("Lvl"), QStringLiteral("Race"),
          QStringLiteral("Class"), QStringLiteral("First"), QStringLiteral("Second"),
          QStringLiteral("Third"), QStringLiteral("Fourth"), QStringLiteral("Fifth"),
          QStringLiteral("Sixth"), QStringLiteral("Seventh"), QStringLiteral("Eighth"),
          QStringLiteral("Ninth")}},
        {QStringLiteral("Spellbook"), {QStringLiteral("Caster"), QStringLiteral("SpellName")}},
    };
    return tables;
}

QString LibrarySchema::CreateStatements(const QString& columnType, const QString& rowid) {
    QString sql;
    for (const Table& table : Tables()) {
        QStringList columns;
        if (!rowid.isEmpty()) columns.append(rowid);
        for (const QString& column : table.columns)
            columns.append(DbConnection::Quote(column) + u' ' + columnType);
        sql += QStringLiteral("CREATE TABLE %1 (%2);")
                   .arg(DbConnection::Quote(table.name), columns.join(QStringLiteral(", ")));
    }
    return sql;
}

void LibrarySchema::AddSchools(DbConnection& db, const QStringList& schools) {
    const std::unique_ptr<DbStatement> insert =
        db.Prepare(QStringLiteral("INSERT INTO \"Sphere Names\" (\"Sphere_Name\") VALUES (?1)"));
    for (const QString& school : schools) {
        insert->Bind(1, school);
        insert->Step();
        insert->Reset();
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/LibraryCheck.h"

#include "library/EngineFailuresAsErrors.h"
#include "library/LibraryReader.h"
#include "library/StoredSpellbook.h"
#include "library/engine/CaseBlindCollation.h"
#include "library/engine/DbConnection.h"
#include "library/engine/DbStatement.h"
#include "library/engine/LibraryEngine.h"
#include "library/engine/LibrarySchema.h"
#include "library/engine/LookupIndex.h"
#include "library/engine/SchemaExposure.h"
#include "library/engine/TextIndex.h"
#include "model/FailureDescription.h"
#include "model/TW_Spell.h"
#include "model/TrimBlanks.h"

#include <QSet>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

using Finding = LibraryCheck::Finding;
using Findings = LibraryCheck::Findings;

// Checks a library through a fixed table of check functions run in order, each given the open
// connection, the settings and the findings so far, to which it adds. Run opens the library with
// LibraryEngine::OpenToCheck, with engine failures turned into errors by EngineFailuresAsErrors.
// Once a Damage finding exists, Run skips every check that does not stand alone. The checks catch
// std::exception around their reads and record it as a finding, so a failing read ends only its
// own check. Damage and Note append a finding of their kind, and Quoted puts a name in double
// quotes for the messages.
void Damage(Findings& found, const QString& text) {
    found.push_back({Finding::Kind::Damage, text});
}

void Note(Findings& found, const QString& text) { found.push_back({Finding::Kind::Note, text}); }

// There is no escaping: Fire becomes "Fire", and a quote inside name stays as it is.
QString Quoted(const QString& name) { return u'"' + name + u'"'; }

// The engine's check of every stored page.
void CheckStorage(DbConnection& db, const LibrarySettings&, Findings& found) {
    try {
        for (const QString& problem : db.StorageProblems())
            Damage(found, QStringLiteral("the engine's check: ") + problem);
    } catch (const std::exception& e) {
        Damage(found, QStringLiteral("the engine's check stopped: ") + FailureDescription(e));
    }
}

// Every table the program reads, present, and all in one schema: the program
// writes where the tables resolve, and tables in two schemas are two libraries.
void CheckTables(DbConnection& db, const LibrarySettings&, Findings& found) {
    QStringList places;
    QSet<QString> schemas;
    for (const LibrarySchema::Table& table : LibrarySchema::Tables()) {
        QString schema;
        try {
            // An empty schema means the table was not found, as the test below reads it.
            schema = db.SchemaOf(table.name);
        } catch (const std::exception& e) {
            Damage(found, QStringLiteral("the table %1 cannot be looked up: %2")
                              .arg(Quoted(table.name), FailureDescription(e)));
            // A table that cannot be looked up, or is missing, adds nothing to schemas, so it
            // alone cannot raise the two-schema damage.
            continue;
        }
        if (schema.isEmpty()) {
            Damage(found, QStringLiteral("the table %1 is missing").arg(Quoted(table.name)));
            continue;
        }
        places.append(QStringLiteral("%1 in %2").arg(Quoted(table.name), Quoted(schema)));
        schemas.insert(schema);
    }
    // With one table in schema a and another in schema b, schemas holds two names, and one Damage
    // lists every table found with its schema.
    if (schemas.size() > 1) {
        Damage(found, QStringLiteral("the tables lie in more than one schema: ") +
                          places.join(QStringLiteral(", ")));
    }
}

// Every row of every table, each column the program reads.
void CheckRows(DbConnection& db, const LibrarySettings&, Findings& found) {
    for (const LibrarySchema::Table& table : LibrarySchema::Tables()) {
        try {
            // The select names every column the program reads, and stepping to the end makes the
            // engine read each row; a failure ends only this table's read, and the next table is
            // still tried.
            const std::unique_ptr<DbStatement> rows = db.Prepare(
                QStringLiteral("SELECT %1 FROM %2").arg(table.SelectList(), table.Quoted(db)));
            // The loop body is empty because reading every row is the check.
            while (rows->Step()) {
            }
        } catch (const std::exception& e) {
            Damage(found, QStringLiteral("the table %1 cannot be read: %2")
                              .arg(Quoted(table.name), TrimBlanks(FailureDescription(e))));
        }
    }
}

// The spells and spellbooks as the program reads them back, and the states
// that read-back allows.
void CheckReadBack(DbConnection&, const LibrarySettings& settings, Findings& found) {
    TW_SpellCollection spells;
    std::vector<StoredSpellbook> books;
    try {
        // Reads through its own LibraryReader opened from settings; the connection passed in goes
        // unused.
        LibraryReader reader(settings);
        spells = reader.Spells();
        books = reader.Spellbooks();
    } catch (const std::exception& e) {
        Damage(found, QStringLiteral("the spells and spellbooks cannot be read back: ") +
                          TrimBlanks(FailureDescription(e)));
        return;
    }
    std::vector<QString> names;
    names.reserve(spells.size());
    for (const TW_SpellRef& spell : spells) {
        // Names are trimmed, as listed names are below, so blanks around a name never keep a match
        // from being found.
        const QString name = TrimBlanks(spell->Fetch_Spell_Name());
        names.push_back(name);
        const TW_List schools = spell->Fetch_Spell_Schools_Collection();
        // A null school list and an empty one both count as no school.
        if (!schools || schools->isEmpty())
            Note(found, QStringLiteral("the spell %1 has no school").arg(Quoted(name)));
    }
    // sort and binary_search must share this one ordering for the search to hold, so a listed name
    // is found when CaseBlindCollation::Compare finds it equal to a spell's name.
    const auto less = [](const QString& a, const QString& b) {
        return CaseBlindCollation::Compare(a, b) < 0;
    };
    std::sort(names.begin(), names.end(), less);
    for (const StoredSpellbook& book : books) {
        for (const QString& listed : book.spells) {
            if (std::binary_search(names.begin(), names.end(), TrimBlanks(listed), less)) continue;
            // There is one Note for each listed name the library lacks, naming the book by its
            // first header value, which is empty if the header has none.
            Note(found, QStringLiteral("the spellbook %1 lists %2, which the library does not "
                                       "hold")
                            .arg(Quoted(book.header.value(0)), Quoted(listed)));
        }
    }
}

// The lookup indexes, which imports and lookups go without, more slowly, and
// the spells' names: two spells whose names the library takes for one are
// one spell to every lookup, so an import overwrites only the first of them.
void CheckNames(DbConnection& db, const LibrarySettings&, Findings& found) {
    const QString upgrade = QStringLiteral("\"tw-library upgrade\"");
    try {
        for (const LookupIndex::Column& c : LookupIndex::Missing(db)) {
            Note(found, QStringLiteral("the lookup index %1 is missing, so imports and lookups "
                                       "by name are slower; %2 makes it again")
                            .arg(Quoted(LookupIndex::IndexName(c)), upgrade));
        }
        // Each group holds names that Fold::Library takes for one, and each group becomes one
        // Note.
        const std::vector<QStringList> shared =
            LookupIndex::SharedNames(db, LookupIndex::Fold::Library);
        for (const QStringList& names : shared) {
            QStringList quoted;
            for (const QString& name : names) quoted.append(Quoted(name));
            // Two names read "A" and "B"; three or more read "A", "B", "C".
            Note(found, QStringLiteral("the spells %1 share one name, letter case ignored: an "
                                       "import overwrites only the first; keep one of them")
                            .arg(quoted.size() == 2 ? quoted.join(QStringLiteral(" and "))
                                                    : quoted.join(QStringLiteral(", "))));
        }
        const QString name = LookupIndex::IndexName(LookupIndex::SpellName());
        // The note appears only where the spell-name index is Plain and no two names share one
        // under Fold::Index; at(0) throws if no state comes back, and the catch below turns that
        // into Damage.
        if (db.IndexStates({name}).at(0) == DbConnection::IndexState::Plain &&
            LookupIndex::SharedNames(db, LookupIndex::Fold::Index).empty()) {
            Note(found, QStringLiteral("the spells' names are not held unique; %1 makes them so")
                            .arg(upgrade));
        }
    } catch (const std::exception& e) {
        // One failure ends every name check, and notes already added stay.
        Damage(found, QStringLiteral("the spells' names cannot be checked: ") +
                          TrimBlanks(FailureDescription(e)));
    }
}

// The file's text index against the spells' text: an index out of step (the
// spells' rowids renumbered by a copy of the table, the index's triggers
// dropped for a while) offers searches the wrong spells.
void CheckTextIndex(DbConnection& db, const LibrarySettings&, Findings& found) {
    try {
        // Nothing is said when there is no text index, nor when it is in step.
        if (!TextIndex::Present(db) || TextIndex::InStep(db)) return;
        Damage(found, QStringLiteral("the text index is out of step with the spells, so text "
                                     "searches miss spells; \"tw-library upgrade\" makes it "
                                     "again"));
    } catch (const std::exception& e) {
        Damage(found, QStringLiteral("the text index cannot be checked: ") +
                          TrimBlanks(FailureDescription(e)));
    }
}

// Where a login other than the owner could make tables or schemas that the
// library's search_path meets: never used in the library's place, but a group
// is better told.
void CheckExposure(DbConnection& db, const LibrarySettings&, Findings& found) {
    std::vector<SchemaExposure::Opening> openings;
    try {
        openings = SchemaExposure::Find(db);
    } catch (const std::exception& e) {
        // A failure to ask is a Note, not Damage, so Damaged stays as it was.
        Note(found, QStringLiteral("who else may create objects could not be asked: ") +
                        TrimBlanks(FailureDescription(e)));
        return;
    }
    for (const SchemaExposure::Opening& opening : openings) {
        QStringList roles;
        for (const QString& role : opening.roles) roles.append(Quoted(role));
        // The text reads "the role" for one role and "the roles" for several, followed by the
        // quoted names joined by commas.
        const QString who =
            (roles.size() == 1 ? QStringLiteral("the role ") : QStringLiteral("the roles ")) +
            roles.join(QStringLiteral(", "));
        // An empty schema stands for creating schemas in the database itself; a schema equal to
        // the connection's TablesSchema holds the tables; any other schema gets the search_path
        // note.
        if (opening.schema.isEmpty()) {
            Note(found, QStringLiteral("%1 may create schemas in the library's database").arg(who));
        } else if (opening.schema == db.TablesSchema()) {
            Note(found, QStringLiteral("%1 may create objects in the schema %2, which holds the "
                                       "library's tables")
                            .arg(who, Quoted(opening.schema)));
        } else {
            Note(found, QStringLiteral("%1 may create objects in the schema %2, which the "
                                       "search_path names before the library's")
                            .arg(who, Quoted(opening.schema)));
        }
    }
}

// In the order they run; a later check may rely on what an earlier one found
// sound.
constexpr LibraryCheck::Check CheckTable[] = {
    {.name = "storage", .standsAlone = true, .run = CheckStorage},
    {.name = "tables", .standsAlone = true, .run = CheckTables},
    {.name = "rows", .standsAlone = false, .run = CheckRows},
    {.name = "read-back", .standsAlone = false, .run = CheckReadBack},
    {.name = "names", .standsAlone = false, .run = CheckNames},
    {.name = "text index", .standsAlone = false, .run = CheckTextIndex},
    {.name = "exposure", .standsAlone = false, .run = CheckExposure},
};

}  // namespace

std::span<const LibraryCheck::Check> LibraryCheck::Checks() { return CheckTable; }

LibraryCheck::Findings LibraryCheck::Run(const LibrarySettings& settings) {
    // Opening is the only step outside the checks' own catches, so a library that cannot be opened
    // throws instead of giving findings.
    const std::unique_ptr<DbConnection> db =
        EngineFailuresAsErrors([&] { return LibraryEngine::OpenToCheck(settings); });
    Findings found;
    for (const Check& check : Checks()) {
        // Damaged rescans every finding before each check: storage and tables always run, and once
        // either adds Damage the rest are skipped. A missing table thus skips rows, read-back,
        // names, text index and exposure, while a Note blocks nothing.
        if (!check.standsAlone && Damaged(found)) continue;
        check.run(*db, settings, found);
    }
    return found;
}

bool LibraryCheck::Damaged(const Findings& found) {
    // Only a Damage finding counts, so notes alone leave this false, and so does an empty list of
    // findings.
    return std::ranges::any_of(
        found, [](const Finding& finding) { return finding.kind == Finding::Kind::Damage; });
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/LibraryCopy.h"

#include "library/Database.h"
#include "library/ImportTransaction.h"
#include "library/LibraryDamage.h"
#include "library/LibraryReader.h"
#include "library/TW_Library.h"
#include "library/engine/CaseBlindCollation.h"
#include "library/engine/DbConnection.h"
#include "library/engine/DbError.h"
#include "library/engine/DbStatement.h"
#include "library/engine/DbTransaction.h"
#include "library/engine/LibraryEngine.h"
#include "library/engine/LibrarySchema.h"
#include "model/ErrorConversion.h"
#include "model/SpellbookHeader.h"
#include "model/TW_Error.h"
#include "model/TW_Spell.h"
#include "model/TrimBlanks.h"
#include "model/WorkProgress.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

const QString Source = QStringLiteral("LibraryCopy");

// The rows of one table, each its columns' values in schema order; NULL stays
// a null string, so that it is written back as NULL and not as empty text.
using TableRows = std::vector<QStringList>;

QString Sentence(QString text) {
    text = TrimBlanks(text);
    if (!text.endsWith(u'.')) text += u'.';
    return text;
}

TableRows ReadTable(DbConnection& db, const LibrarySchema::Table& table) {
    QStringList quoted;
    for (const QString& column : table.columns) quoted.append(DbConnection::Quote(column));
    const std::unique_ptr<DbStatement> select =
        db.Prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                       .arg(quoted.join(QStringLiteral(", ")), table.Quoted(db)));
    TableRows rows;
    while (select->Step()) {
        QStringList row;
        row.reserve(table.columns.size());
        for (int c = 0; c < table.columns.size(); ++c) {
            QString value;
            if (!select->ColumnIsNull(c)) {
                value = select->ColumnText(c);
                if (value.isNull()) value = QLatin1String("");
            }
            row.append(value);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Every table of the library at one moment, in the order of the schema.
std::vector<TableRows> ReadLibrary(DbConnection& db) {
    db.BeginRead();
    try {
        std::vector<TableRows> tables;
        for (const LibrarySchema::Table& table : LibrarySchema::Tables())
            tables.push_back(ReadTable(db, table));
        db.Rollback();  // nothing was written
        return tables;
    } catch (...) {
        try {
            db.Rollback();
        } catch (const DbError&) {
        }
        throw;
    }
}

int CountRows(DbConnection& db, LibrarySchema::TableId table) {
    const std::unique_ptr<DbStatement> count = db.Prepare(
        QStringLiteral("SELECT count(*) FROM %1").arg(LibrarySchema::Of(table).Quoted(db)));
    count->Step();
    return int(count->ColumnInt64(0));
}

// A failure as TW_Error, its description between what was being done and what
// became of the target; engine failures keep their code.
TW_Error AsError(const std::exception& e, const QString& doing, const QString& after = {}) {
    const TW_Error error = ProgramError(e, {.engineCode = true});
    QString text = doing + QStringLiteral(": ") + Sentence(error.Description());
    if (!after.isEmpty()) text += u' ' + after;
    // An import's own damage report carries the advice already.
    if (LibraryDamage::IsDamage(e) && error.Refused() != TW_Error::Refusal::Damaged)
        text += u' ' + LibraryDamage::Advice();
    return TW_Error(error.Number(), Source, text, error.NumberScale());
}

}  // namespace

LibraryCopy::LibraryCopy(const LibrarySettings& from, const LibrarySettings& to)
    : m_from(from), m_to(to) {}

LibraryCopy::Counts LibraryCopy::Copy() {
    const QString from = LibraryEngine::Shown(m_from.path);
    const QString to = LibraryEngine::Shown(m_to.path);
    std::vector<TableRows> tables;
    try {
        tables = ReadLibrary(*LibraryEngine::Open(m_from));
    } catch (const std::exception& e) {
        throw AsError(e, QStringLiteral("Cannot read the spell library ") + from);
    }

    const QString copying = QStringLiteral("Cannot copy into the spell library ") + to;
    std::optional<Database> target;
    try {
        target.emplace(LibraryEngine::Open(m_to));
    } catch (const std::exception& e) {
        throw AsError(e, copying);
    }
    const auto& schema = LibrarySchema::Tables();
    try {
        DbConnection& db = target->Connection();
        // One transaction, begun before the target is looked at: another writer
        // cannot slip spells in between the check and the copy, and a failure
        // anywhere leaves the target as it was.
        DbTransaction transaction(db);
        ImportTransaction::RequireNoStoredCode(db);
        const int spells =
            CountRows(db, LibrarySchema::Spells) + CountRows(db, LibrarySchema::SpellSchools);
        const int spellbooks =
            CountRows(db, LibrarySchema::BookHeaders) + CountRows(db, LibrarySchema::BookLists);
        if (spells > 0 || spellbooks > 0) {
            throw TW_Error(TW_Error::Refusal::TargetNotEmpty, TW_Error::PathFileAccess, Source,
                           QStringLiteral("The spell library ") + to +
                               QStringLiteral(" already holds spells or spellbooks; a copy goes "
                                              "only into a library that holds none. Nothing was "
                                              "copied; \"tw-library copy --merge\" imports into "
                                              "it instead."));
        }
        // The standard schools a new library starts with give way to the source's.
        db.Exec(QStringLiteral("DELETE FROM ") +
                LibrarySchema::Of(LibrarySchema::SchoolNames).Quoted(db));
        qint64 rows = 0;
        for (const TableRows& table : tables) rows += qint64(table.size());
        WorkProgress progress(QStringLiteral("Copying"), rows, QStringLiteral("rows"));
        qint64 done = 0;
        for (std::size_t t = 0; t < schema.size(); ++t) {
            for (const QStringList& row : tables[t]) {
                target->InsertRow(schema[t].name, schema[t].columns, row);
                progress.Advance(++done);
            }
        }
        transaction.Commit();
    } catch (const TW_Error& e) {
        if (e.Refused() == TW_Error::Refusal::TargetNotEmpty) throw;
        throw AsError(e, copying, QStringLiteral("It was left as it was."));
    } catch (const std::exception& e) {
        throw AsError(e, copying, QStringLiteral("It was left as it was."));
    }

    Counts counts;
    for (std::size_t t = 0; t < schema.size(); ++t) {
        const LibrarySchema::TableId table = schema[t].id;
        const int n = int(tables[t].size());
        if (table == LibrarySchema::SchoolNames) counts.schools = n;
        if (table == LibrarySchema::Spells) counts.spells = n;
        if (table == LibrarySchema::BookHeaders) counts.spellbooks = n;
    }
    return counts;
}

LibraryCopy::Counts LibraryCopy::Merge() {
    const QString from = LibraryEngine::Shown(m_from.path);
    const QString to = LibraryEngine::Shown(m_to.path);
    QStringList schools;
    TW_SpellCollection spells;
    std::vector<StoredSpellbook> books;
    std::optional<LibraryReader> reader;
    try {
        reader.emplace(m_from);
        schools = reader->Schools();
        spells = reader->Spells();
        books = reader->Spellbooks();
    } catch (const std::exception& e) {
        throw AsError(e, QStringLiteral("Cannot read the spell library ") + from);
    }

    Counts counts;
    const QString merging =
        QStringLiteral("Merging into the spell library ") + to + QStringLiteral(" stopped");
    const QString kept = QStringLiteral("What was imported before this failure was kept.");
    std::optional<Database> target;
    try {
        target.emplace(LibraryEngine::Open(m_to));
    } catch (const std::exception& e) {
        throw AsError(e, QStringLiteral("Cannot merge into the spell library ") + to);
    }
    try {
        // Schools first: the imported spells' school rows name them.
        DbConnection& db = target->Connection();
        DbTransaction transaction(db);
        ImportTransaction::RequireNoStoredCode(db);
        QStringList known;
        const LibrarySchema::Table& names = LibrarySchema::Of(LibrarySchema::SchoolNames);
        const qsizetype nameAt = names.columns.indexOf(names.Column(LibrarySchema::SchoolName));
        for (const QStringList& row : ReadTable(db, names)) known.append(TrimBlanks(row[nameAt]));
        for (const QString& school : schools) {
            const QString name = TrimBlanks(school);
            const bool held = std::any_of(known.begin(), known.end(), [&name](const QString& k) {
                return CaseBlindCollation::Compare(k, name) == 0;
            });
            if (held) continue;
            target->InsertRow(names.name, {names.Column(LibrarySchema::SchoolName)}, {name});
            known.append(name);
            ++counts.schools;
        }
        transaction.Commit();
    } catch (const std::exception& e) {
        throw AsError(e, QStringLiteral("Cannot add the schools to the spell library ") + to,
                      QStringLiteral("It was left as it was."));
    }

    // The library object opens its own connection; the one above is done.
    target.reset();
    TW_Library library(m_to);
    if (const auto& failure = library.ConnectionFailure()) throw AsError(*failure, merging, kept);
    try {
        // Counted from before the spells' import, so that after a long one the
        // spellbooks show their progress at once.
        WorkProgress progress(QStringLiteral("Importing"), qint64(books.size()),
                              QStringLiteral("spellbooks"));
        const ImportCounts imported = library.ImportSpells(spells, true);
        counts.added = imported.added;
        counts.overwritten = imported.overwritten;
        counts.spells = imported.added + imported.overwritten;

        for (const StoredSpellbook& book : books) {
            // Each list row as a record of the spell it names, under the name
            // the row gives, so that the list keeps its own spelling. The spells
            // were imported just before, so the records are not written again.
            TW_SpellCollection listed;
            for (const QString& name : book.spells) {
                QStringList missing;
                const TW_SpellCollection found = reader->SpellsNamed({name}, missing);
                if (found.empty()) {
                    counts.unlisted.append(
                        QStringLiteral("\"%1\": \"%2\"").arg(book.header.value(0), name));
                    continue;
                }
                auto entry = std::make_shared<TW_Spell>(*found.front());
                entry->Set_Spell_Name(name);
                listed.push_back(std::move(entry));
            }
            library.ImportSpellbook(SpellbookHeader(book.header), listed, true, true, false);
            ++counts.spellbooks;
            progress.Advance(counts.spellbooks);
        }
    } catch (const std::exception& e) {
        throw AsError(e, merging, kept);
    }
    return counts;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/engine/DbError.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DbStatement;

// One open connection to a library's database, on whichever engine holds it.
// The library speaks to every engine through this interface: statements,
// transactions and savepoints, and the few places where the engines' SQL
// differs. Every table has a "rowid": the engine's own row number, or a column
// that stands for it.
class DbConnection {
public:
    virtual ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Runs statements that take no values and return no rows.
    virtual void Exec(const QString& sql) = 0;
    // A new statement, ready to bind and step.
    virtual std::unique_ptr<DbStatement> Prepare(const QString& sql) = 0;
    // A statement prepared once per text and kept: an import runs the same few
    // statements for every spell. Leave it reset.
    DbStatement& Prepared(const QString& sql);

    // A write transaction, begun so that another writer is met at its start:
    // writers of one library take turns. Rolled back unless committed.
    virtual void BeginWrite() = 0;
    // A read transaction: every statement in it sees the same state.
    virtual void BeginRead() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // Whether a transaction is open, also one a failed statement spoiled; false
    // once the engine has ended it by itself.
    virtual bool InTransaction() const = 0;
    // Nested savepoints, one name for every level.
    virtual void Savepoint() = 0;
    virtual void ReleaseSavepoint() = 0;
    virtual void RollbackToSavepoint() = 0;

    // Whether a column of a table is its row number.
    virtual bool IsRowid(const QString& table, const QString& column) const = 0;
    // Appended to an INSERT so that StepInsert can tell the new row's number.
    virtual QString InsertTail() const { return {}; }
    // Runs a prepared INSERT and returns the new row's number.
    virtual qint64 StepInsert(DbStatement& insert) = 0;

    // The condition that picks, by a stored index, every row whose column can
    // equal ?1 under the library's comparison: ?2 and ?3 bound the values that
    // agree with its leading ASCII part, letter case ignored. The caller checks
    // the candidates with the exact comparison.
    virtual QString CaseBlindCandidates(const QString& quotedColumn) const = 0;
    // The condition that picks every row whose column, folded as SearchFold
    // folds ASCII (its letters without case and accents), matches the LIKE
    // pattern ?1 (escaped by '!', as SearchFold::PartPattern makes it): a scan
    // needing nothing the engine lacks. The caller checks the rows with
    // SearchFold.
    virtual QString AccentBlindPartCandidates(const QString& quotedColumn) const = 0;
    // The condition that picks, by the stored index, every row of the quoted
    // table whose quoted column can equal, under the library's comparison, one
    // of the texts the statement keys selects (one column; its values numbered
    // from ?1 as the condition's): the candidates CaseBlindCandidates would
    // pick for each key, however many, in one statement. The caller checks
    // them with the exact comparison. Empty where the engine asks key by key.
    virtual QString CaseBlindMatches(const QString& quotedTable, const QString& quotedColumn,
                                     const QString& keys) const {
        Q_UNUSED(quotedTable);
        Q_UNUSED(quotedColumn);
        Q_UNUSED(keys);
        return {};
    }
    // Where CaseBlindMatches is offered: the statement that selects the texts
    // of the one value ?1, and that value made of texts.
    virtual QString ListedKeys() const { return {}; }
    virtual QString KeyList(const QStringList& keys) const {
        Q_UNUSED(keys);
        return {};
    }
    // Makes that index, named name (as it is, unquoted) on the quoted table
    // and column, if it is missing; a unique one refuses a second row whose
    // column folds to the same text. Only the tables' owner may.
    virtual void CreateLookupIndex(const QString& name, const QString& table, const QString& column,
                                   bool unique) = 0;
    enum class IndexState { Missing, Plain, Unique };
    // Whether an index of each name (as it is, unquoted) lies beside the
    // library's tables, and whether it is unique; in the order of names, all
    // in one request.
    virtual std::vector<IndexState> IndexStates(const QStringList& names) = 0;
    // The role that owns the library's tables, which alone may make indexes
    // on them, when that is not this login; empty when this login may.
    virtual QString OtherIndexMaker() = 0;
    // Code stored with the tables that would run on the program's writes,
    // one "\"name\" on \"table\"" each.
    virtual QStringList StoredCode() = 0;
    // The program people use to change the schema by hand, with the
    // statements that remove stored code.
    virtual QString AdminTool() const = 0;

    // What the engine's own check of the stored pages finds wrong, one line a
    // problem; none when it finds nothing. A file's check reads every page; a
    // server keeps its pages itself and has none to run here.
    virtual QStringList StorageProblems() = 0;
    // The schema a table's name resolves to, empty when there is no such table;
    // on a server, through the search_path the login starts with.
    virtual QString SchemaOf(const QString& table) = 0;
    // Reads the first row of each table, quoted: an import reads only the
    // pages on its way, and a damaged page elsewhere would go unnoticed. Costs
    // a file a few page reads; a server, whose reads are round trips and which
    // checks its own pages, is not asked.
    virtual void ReadFirstRows(const QStringList& quotedTables) { Q_UNUSED(quotedTables); }
    // The schema that holds the library's tables, which every statement names
    // them in (LibrarySchema::Qualified); empty where the engine names them
    // without one.
    virtual QString TablesSchema() const { return {}; }

    // The library as messages name it: a file's path, or a server address
    // without its password.
    virtual QString Where() const = 0;

    // An identifier in double quotes, safe whatever it holds: every engine
    // reads a table or column name so.
    static QString Quote(const QString& identifier);

protected:
    DbConnection() = default;
    // Prepared statements hold the handle: they go before it closes.
    void DropPrepared() { m_prepared.clear(); }

private:
    QHash<QString, std::shared_ptr<DbStatement>> m_prepared;
};

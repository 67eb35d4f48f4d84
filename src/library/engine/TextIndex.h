// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class DbConnection;
class TextQuery;

// The index of the spells' searched text (TextQuery::SearchedFields), stored
// with the library and kept by the engine itself, so that whatever program
// writes the spells (the sqlcipher shell, psql) keeps it in step in the same
// transaction. It gives candidates only: every spell a query matches and
// maybe a few more, which the program's own fold and matching then decide.
//
// In a file: a full-text table over a view of the spells' text, written by
// triggers of its own. The view folds what the engine's tokenizer does not
// fold as SearchFold does, with built-in functions only, as the triggers run
// in every program that writes the file; a text holding a character neither
// folds alike (a rare letter, a loose accent, a symbol newer than the
// tokenizer's tables) is marked rare, and a rare spell is always a candidate.
//
// On a server: an expression index over the folded text (PgConnection's
// accent-blind fold), cut into words of ASCII letters and digits.
class TextIndex {
public:
    // Makes what the library lacks of the index (in a file, also what is
    // defined otherwise than here), and fills it when made now; fills a whole
    // file index again that is out of step with the spells, and says so. In
    // the caller's write transaction. On a server only the tables' owner may.
    static bool Create(DbConnection& db);
    // Whether a file's index holds every spell's text as it is now (a server's
    // index is the engine's own, always).
    static bool InStep(DbConnection& db);

    // A writer of many spells in one transaction: the index takes the spells
    // it adds (the rows above the highest rowid now) only at IndexNow, in one
    // statement, where row by row the engine would write the index's new
    // words at every statement. False, and nothing to do, where the library
    // has no whole file index. IndexNow must run before the commit.
    static bool IndexLater(DbConnection& db);
    static void IndexNow(DbConnection& db);
    // Whether the library has the whole index, so that searches may use it.
    static bool Present(DbConnection& db);

    // In a file, whether a trigger (its name and stored statement) is one of
    // the index's own, defined exactly as this program defines it, over the
    // view as defined here (viewSql, its stored statement).
    static bool IsOwnTrigger(const QString& name, const QString& sql, const QString& viewSql);
    static QString ViewName();

    // A condition on the spells table (its columns unqualified, ?1 its one
    // value) that takes at least the spells query matches; empty when no
    // term of the query can narrow the spells through the index.
    struct Condition {
        QString sql;
        QString value;
    };
    static Condition Candidates(const DbConnection& db, const TextQuery& query);

    // What the file's view folds with replace(): the characters the
    // tokenizer leaves apart from their fold.
    static const std::vector<std::pair<char16_t, QString>>& FileFolds();
    // The ranges of characters that mark a text rare in a file.
    static const std::vector<std::pair<char32_t, char32_t>>& RareRanges();
    // The file's full-text table, for tests that tokenize as it does.
    static QString FileTokenizer();
};

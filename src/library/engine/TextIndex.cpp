// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/TextIndex.h"

#include "library/engine/DbConnection.h"
#include "library/engine/DbError.h"
#include "library/engine/DbStatement.h"
#include "library/engine/LibrarySchema.h"
#include "library/engine/PgConnection.h"
#include "model/TW_Spell.h"
#include "model/TextQuery.h"

#include <QRegularExpression>

#include <array>
#include <memory>

namespace {

const QString IndexName = QStringLiteral("TW_Spells_Text");
const QString SourceName = QStringLiteral("TW_Spells_TextSource");
const QString LaterName = QStringLiteral("TW_Spells_TextLater");

// The fields searched, in TextQuery's order.
constexpr std::array<TW_Spell::Field, 8> Searched = {
    TW_Spell::Name,     TW_Spell::Description,  TW_Spell::Components,  TW_Spell::Range,
    TW_Spell::Duration, TW_Spell::AreaOfEffect, TW_Spell::SavingThrow, TW_Spell::Author,
};

bool OnServer(const DbConnection& db) { return dynamic_cast<const PgConnection*>(&db) != nullptr; }

const LibrarySchema::Table& SpellTable() { return LibrarySchema::Of(LibrarySchema::Spells); }

// The searched fields as one text, separated so that no word runs from one
// field into the next.
QString JoinedFields(const QString& separator) {
    QStringList parts;
    for (const TW_Spell::Field field : Searched)
        parts.append(QStringLiteral("coalesce(%1, '')").arg(SpellTable().QuotedColumn(field)));
    return parts.join(QStringLiteral(" || %1 || ").arg(separator));
}

// The file's statements. Triggers name their tables unqualified, as the
// engine asks of a trigger's statements; the view is read in their stead.
QString TriggerName(const char* suffix) { return IndexName + QLatin1String(suffix); }

// The rare ranges lie beyond the short class the view asks first.
QString GlobClass() {
    QString glob;
    for (const auto& [first, last] : TextIndex::RareRanges()) {
        glob += QString::fromUcs4(&first, 1);
        if (last != first) glob += u'-' + QString::fromUcs4(&last, 1);
    }
    return glob;
}

QString ViewSql() {
    QString folded = QStringLiteral("t");
    for (const auto& [c, fold] : TextIndex::FileFolds())
        folded = QStringLiteral("replace(%1, '%2', '%3')").arg(folded, QString(QChar(c)), fold);
    // Most texts are plain ASCII, which the tokenizer folds as the program
    // does: a text whose characters are as many as its bytes is taken as it
    // is, and only the others pass the replacements and the classes. GLOB
    // reads a class anew at every character: the long class of rare
    // characters is asked only of a text with a character beyond the Latin
    // letters of Europe and the common punctuation, which a short class finds.
    return QStringLiteral(
               "CREATE VIEW %1 AS SELECT rowid AS rowid, CASE WHEN length(t) = "
               "length(CAST(t AS BLOB)) THEN t ELSE %2 END AS body, CASE WHEN length(t) = "
               "length(CAST(t AS BLOB)) THEN '' WHEN t GLOB '*[^' || char(9, 10, 13) || "
               "' -%3%4-%5]*' AND t GLOB '*[%6]*' THEN '1' ELSE '' END AS rare FROM (SELECT "
               "rowid AS rowid, %7 AS t FROM %8)")
        .arg(DbConnection::Quote(SourceName), folded, QString(QChar(0x017F)),
             QString(QChar(0x2000)), QString(QChar(0x2065)), GlobClass(),
             JoinedFields(QStringLiteral("char(10)")), DbConnection::Quote(SpellTable().name));
}

QString TableSql() {
    return QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts4(content=%2, body, rare, tokenize=%3)")
        .arg(DbConnection::Quote(IndexName), DbConnection::Quote(SourceName),
             TextIndex::FileTokenizer());
}

// Holds, while a writer of this program indexes later, the highest rowid
// the spells had before: the triggers leave the rows above it to that
// writer, which indexes them at once before it commits. Empty otherwise.
QString LaterSql() {
    return QStringLiteral("CREATE TABLE %1 (after INTEGER NOT NULL)")
        .arg(DbConnection::Quote(LaterName));
}

struct Trigger {
    QString name;
    QString sql;
};

// The external-content table's usual keepers: the old text leaves the index
// before the row changes (the index reads it through the view), the new text
// enters it after. A row that a writer indexes later is left alone.
const std::vector<Trigger>& Triggers() {
    static const std::vector<Trigger> triggers = [] {
        const QString spells = DbConnection::Quote(SpellTable().name);
        const QString index = DbConnection::Quote(IndexName);
        const QString add = QStringLiteral(
                                "BEGIN INSERT INTO %1(docid, body, rare) SELECT rowid, body, rare "
                                "FROM %2 WHERE rowid = new.rowid; END")
                                .arg(index, DbConnection::Quote(SourceName));
        const QString remove =
            QStringLiteral("BEGIN DELETE FROM %1 WHERE docid = old.rowid; END").arg(index);
        const auto now = [](const char* row) {
            return QStringLiteral("WHEN NOT EXISTS (SELECT 1 FROM %1 WHERE %2.rowid > after) ")
                .arg(DbConnection::Quote(LaterName), QLatin1String(row));
        };
        std::vector<Trigger> made;
        for (const auto& [suffix, when, row, body] :
             {std::tuple{"_ai", "AFTER INSERT", "new", add},
              std::tuple{"_bu", "BEFORE UPDATE", "old", remove},
              std::tuple{"_bd", "BEFORE DELETE", "old", remove},
              std::tuple{"_au", "AFTER UPDATE", "new", add}}) {
            const QString name = TriggerName(suffix);
            made.push_back({name, QStringLiteral("CREATE TRIGGER %1 %2 ON %3 FOR EACH ROW %4%5")
                                      .arg(DbConnection::Quote(name), QLatin1String(when), spells,
                                           now(row), body)});
        }
        return made;
    }();
    return triggers;
}

// The statement stored for a name of the file's schema, or a null string.
QString StoredSql(DbConnection& db, const QString& name) {
    const std::unique_ptr<DbStatement> found =
        db.Prepare(QStringLiteral("SELECT sql FROM main.sqlite_master WHERE name = ?1"));
    found->Bind(1, name);
    if (!found->Step()) return {};
    const QString sql = found->ColumnText(0);
    return sql.isNull() ? QStringLiteral("") : sql;
}

// Drops what the file's schema holds by that name, of whatever kind.
void DropStored(DbConnection& db, const QString& name) {
    QString type;
    {
        const std::unique_ptr<DbStatement> found =
            db.Prepare(QStringLiteral("SELECT type FROM main.sqlite_master WHERE name = ?1"));
        found->Bind(1, name);
        if (!found->Step()) return;
        type = found->ColumnText(0).toUpper();
    }
    db.Exec(QStringLiteral("DROP %1 %2").arg(type, DbConnection::Quote(name)));
}

// Fills the file's index anew from the spells, every row now.
void Fill(DbConnection& db) {
    db.Exec(QStringLiteral("DELETE FROM %1").arg(DbConnection::Quote(LaterName)));
    db.Exec(
        QStringLiteral("INSERT INTO %1(%1) VALUES('rebuild')").arg(DbConnection::Quote(IndexName)));
}

// The server's folded text: letters folded as PgConnection folds them, and
// everything but ASCII letters and digits a space, so that the text search
// parser sees plain words only and never joins two of the program's words
// into one of its tokens (a host name, a number with a point).
QString ServerVector(const DbConnection& db) {
    const bool utf8 = static_cast<const PgConnection&>(db).Utf8();
    return QStringLiteral("to_tsvector('simple', regexp_replace(%1, '[^a-z0-9]+', ' ', 'g'))")
        .arg(PgConnection::AccentBlindFold(
            QStringLiteral("(%1)").arg(JoinedFields(QStringLiteral("' '"))), utf8));
}

// The server's index by its name, valid, and made with the fold this
// program asks for: a UTF-8 database's by decomposition, which an index made
// by an older program lacks (the planner would not use that one).
bool ServerIndexPresent(DbConnection& db) {
    const std::unique_ptr<DbStatement> found = db.Prepare(QStringLiteral(
        "SELECT Cast(pg_get_indexdef(indexrelid) ILike '%normalize(%' As int) FROM pg_index "
        "WHERE indexrelid = to_regclass(Cast(?1 As text)) And indisvalid"));
    found->Bind(1, LibrarySchema::Qualified(db, IndexName));
    const bool decomposed = static_cast<PgConnection&>(db).Utf8();
    return found->Step() && found->ColumnInt64(0) == (decomposed ? 1 : 0);
}

// Only words of ASCII letters and digits are looked up: those are the
// words the index holds as the program reads them.
bool Indexable(const TextQuery::Term& term) {
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]+$"));
    if (term.excluded || term.words.isEmpty()) return false;
    for (const QString& word : term.words) {
        if (!plain.match(word).hasMatch()) return false;
    }
    return true;
}

}  // namespace

const std::vector<std::pair<char16_t, QString>>& TextIndex::FileFolds() {
    // The tokenizer keeps these letters as they are where SearchFold writes
    // them plainly; found by tokenizing every character (the tests hold it).
    static const std::vector<std::pair<char16_t, QString>> folds = {
        {u'\u00D8', QStringLiteral("o")},  {u'\u00F8', QStringLiteral("o")},
        {u'\u0141', QStringLiteral("l")},  {u'\u0142', QStringLiteral("l")},
        {u'\u0110', QStringLiteral("d")},  {u'\u0111', QStringLiteral("d")},
        {u'\u0126', QStringLiteral("h")},  {u'\u0127', QStringLiteral("h")},
        {u'\u0166', QStringLiteral("t")},  {u'\u0167', QStringLiteral("t")},
        {u'\u0131', QStringLiteral("i")},  {u'\u0152', QStringLiteral("oe")},
        {u'\u0153', QStringLiteral("oe")}, {u'\u00C6', QStringLiteral("ae")},
        {u'\u00E6', QStringLiteral("ae")}, {u'\u0132', QStringLiteral("ij")},
        {u'\u0133', QStringLiteral("ij")}, {u'\u00DF', QStringLiteral("ss")},
        {u'\u1E9E', QStringLiteral("ss")},
    };
    return folds;
}

const std::vector<std::pair<char32_t, char32_t>>& TextIndex::RareRanges() {
    // Letters with two marks and loose marks the tokenizer keeps or splits
    // at, and the symbols and punctuation its tables (older than the
    // program's) take for letters; closely spaced runs taken whole, but
    // never a letter common in a European language. Beyond the basic plane
    // everything counts as rare. The engine's parser holds too few nested
    // calls to fold all of these with replace().
    static const std::vector<std::pair<char32_t, char32_t>> ranges = {
        {0x01D5, 0x01E3}, {0x01EC, 0x01ED},    {0x01FA, 0x01FF}, {0x022A, 0x0231}, {0x0300, 0x036F},
        {0x0483, 0x0489}, {0x058D, 0x109D},    {0x135D, 0x135F}, {0x1712, 0x193B}, {0x1A17, 0x1C37},
        {0x1CD0, 0x1CF9}, {0x1DC0, 0x1DFF},    {0x1E08, 0x1E09}, {0x1E14, 0x1E1D}, {0x1E2E, 0x1E2F},
        {0x1E38, 0x1E39}, {0x1E4C, 0x1E53},    {0x1E5C, 0x1E69}, {0x1E78, 0x1E7B}, {0x1EA4, 0x1EC7},
        {0x1ED0, 0x1EF1}, {0x2066, 0x20F0},    {0x218A, 0x218B}, {0x23F4, 0x23FF}, {0x2700, 0x2700},
        {0x2B4D, 0x2BFF}, {0x2CEF, 0x2CF1},    {0x2D7F, 0x2E5D}, {0x302A, 0x309A}, {0x32FF, 0x32FF},
        {0xA66F, 0xA6F1}, {0xA802, 0xABED},    {0xE000, 0xF8FF}, {0xFA6C, 0xFB1E}, {0xFBC2, 0xFBC2},
        {0xFD40, 0xFE2F}, {0x10000, 0x10FFFF},
    };
    return ranges;
}

QString TextIndex::FileTokenizer() { return QStringLiteral("unicode61 \"remove_diacritics=1\""); }

QString TextIndex::ViewName() { return SourceName; }

bool TextIndex::IsOwnTrigger(const QString& name, const QString& sql, const QString& viewSql) {
    if (viewSql != ViewSql()) return false;
    for (const Trigger& trigger : Triggers()) {
        if (trigger.name == name) return trigger.sql == sql;
    }
    return false;
}

bool TextIndex::Create(DbConnection& db) {
    if (OnServer(db)) {
        // Asked by name first: CREATE INDEX locks the table even when the
        // index is there. One of another fold, or left invalid, is replaced.
        if (ServerIndexPresent(db)) return false;
        db.Exec(
            QStringLiteral("DROP INDEX IF EXISTS %1").arg(LibrarySchema::Qualified(db, IndexName)));
        db.Exec(
            QStringLiteral("CREATE INDEX %1 ON %2 USING gin (%3)")
                .arg(DbConnection::Quote(IndexName), SpellTable().Quoted(db), ServerVector(db)));
        return false;
    }
    if (Present(db)) {
        if (InStep(db)) return false;
        Fill(db);
        return true;
    }
    // What is missing, or defined otherwise than here, is made as defined
    // here; the index may have fallen out of step meanwhile.
    std::vector<std::pair<QString, QString>> objects = {
        {SourceName, ViewSql()}, {LaterName, LaterSql()}, {IndexName, TableSql()}};
    for (const Trigger& trigger : Triggers()) objects.emplace_back(trigger.name, trigger.sql);
    for (const auto& [name, sql] : objects) {
        if (StoredSql(db, name) == sql) continue;
        DropStored(db, name);
        db.Exec(sql);
    }
    Fill(db);
    return false;
}

bool TextIndex::InStep(DbConnection& db) {
    if (OnServer(db)) return true;
    const std::unique_ptr<DbStatement> waiting =
        db.Prepare(QStringLiteral("SELECT 1 FROM %1").arg(DbConnection::Quote(LaterName)));
    if (waiting->Step()) return false;
    // The engine compares the index with the text the view gives now, and
    // calls the difference damage.
    try {
        db.Exec(QStringLiteral("INSERT INTO %1(%1) VALUES('integrity-check')")
                    .arg(DbConnection::Quote(IndexName)));
    } catch (const DbError& e) {
        if (e.Code() == DbError::Corrupt) return false;
        throw;
    }
    return true;
}

bool TextIndex::IndexLater(DbConnection& db) {
    if (OnServer(db) || !Present(db)) return false;
    const std::unique_ptr<DbStatement> waiting =
        db.Prepare(QStringLiteral("SELECT 1 FROM %1").arg(DbConnection::Quote(LaterName)));
    if (waiting->Step()) return false;
    db.Exec(QStringLiteral("INSERT INTO %1 (after) SELECT coalesce(max(rowid), 0) FROM %2")
                .arg(DbConnection::Quote(LaterName), DbConnection::Quote(SpellTable().name)));
    return true;
}

void TextIndex::IndexNow(DbConnection& db) {
    // One statement: the index writes its new words once, not row by row.
    db.Exec(QStringLiteral("INSERT INTO %1(docid, body, rare) SELECT rowid, body, rare FROM %2 "
                           "WHERE rowid > (SELECT after FROM %3)")
                .arg(DbConnection::Quote(IndexName), DbConnection::Quote(SourceName),
                     DbConnection::Quote(LaterName)));
    db.Exec(QStringLiteral("DELETE FROM %1").arg(DbConnection::Quote(LaterName)));
}

bool TextIndex::Present(DbConnection& db) {
    if (OnServer(db)) return ServerIndexPresent(db);
    if (StoredSql(db, SourceName) != ViewSql() || StoredSql(db, IndexName) != TableSql() ||
        StoredSql(db, LaterName) != LaterSql())
        return false;
    for (const Trigger& trigger : Triggers()) {
        if (StoredSql(db, trigger.name) != trigger.sql) return false;
    }
    return true;
}

TextIndex::Condition TextIndex::Candidates(const DbConnection& db, const TextQuery& query) {
    QStringList terms;
    for (const TextQuery::Term& term : query.Terms()) {
        if (!Indexable(term)) continue;
        // A phrase's words each, in any order: candidates need no more.
        QStringList words = term.words;
        if (OnServer(db)) {
            if (term.prefix) words.last() += QStringLiteral(":*");
            terms.append(words.join(QStringLiteral(" & ")));
        } else {
            if (term.prefix) words.last() += u'*';
            terms.append(words.join(u' '));
        }
    }
    if (terms.isEmpty()) return {};
    if (OnServer(db)) {
        return {
            QStringLiteral("%1 @@ to_tsquery('simple', Cast(?1 As text))").arg(ServerVector(db)),
            terms.join(QStringLiteral(" & "))};
    }
    // A rare text is a candidate whatever the words.
    const QString index = LibrarySchema::Qualified(db, IndexName);
    const QString table = DbConnection::Quote(IndexName);
    return {QStringLiteral("rowid In (Select docid From %1 Where %2 Match ?1 Union All Select "
                           "docid From %1 Where %2 Match 'rare:1')")
                .arg(index, table),
            terms.join(u' ')};
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The index of the spells' text on both engines: the same queries find the
// same spells through it, the spells it offers are never fewer than those a
// query matches, it stays in step whoever writes and however an import ends,
// and a library made before it searches without it until upgraded.
#include "LibraryFixture.h"
#include "ProcessRun.h"
#include "TestServer.h"
#include "library/Database.h"
#include "library/ImportTransaction.h"
#include "library/LibraryReader.h"
#include "library/engine/DbStatement.h"
#include "library/engine/PgConnection.h"
#include "library/engine/TextIndex.h"
#include "model/SearchFold.h"
#include "model/TW_Error.h"
#include "model/TextQuery.h"

#include <sqlcipher/sqlite3.h>

#include <QScopeGuard>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

const QString TwLibrary = QStringLiteral(TW_BIN_DIR "/tw-library");

// A spell's searched texts beside its name.
struct TextSpell {
    QString name;
    QString description;
    QString components;
    QString author;
};

const std::vector<TextSpell> Spellbook = {
    {"Fire Bolt", "A bolt of fire deals 3d6 fire damage.", "V, S, M (sulphur)", "Élan Roux"},
    {"Healing Word", "Heals a creature at range; undead are unaffected.", "V", "Aldric Venn"},
    {"Turn Undead", "Undead creatures flee in terror.", "V, S", "Aldric Venn"},
    {"Necrotic Touch", "Necromantic energy withers the living.", "S", "Tobiah Quill"},
    {"Ørsted's Spark", "A spark of lightning, the Großer Blitz.", "V", "Tobiah Quill"},
    {"Cœur de Flamme", "Les morts-vivants BRÛLENT.", "V, S", "Élan Roux"},
    {"Lửa Thiêng", "Ngọn lửa thiêng.", "V", "Tobiah Quill"},
    {"Mail Ward", "Send it to mage@tower.example, 3.5 feet away.", "S", "Aldric Venn"},
};

class TextIndexFixture : public LibraryFixture, public ::testing::WithParamInterface<Engine> {
protected:
    Engine LibraryEngine() const override { return GetParam(); }

    void LoadTexts(const std::vector<TextSpell>& spells) {
        std::vector<LoadedSpell> loaded;
        for (const TextSpell& s : spells) loaded.push_back({s.name, {"Alteration"}});
        Load(loaded);
        for (std::size_t i = 0; i < spells.size(); ++i) {
            LoadedAt(i).Set_Spell_Description(spells[i].description);
            LoadedAt(i).Set_Spell_Components(spells[i].components);
            LoadedAt(i).Set_Spell_Author(spells[i].author);
        }
    }
    void ImportTexts(const std::vector<TextSpell>& spells) {
        LoadTexts(spells);
        Library()->ImportSpells(Checked());
    }

    // The names of the spells a text query finds, as the program gives them.
    QStringList Found(const QString& query) {
        LibraryReader reader(Settings());
        SpellFilter filter;
        filter.text = TextQuery::Parse(query);
        QStringList names;
        for (const TW_SpellRef& spell : reader.Spells(filter))
            names.append(spell->Fetch_Spell_Name());
        return names;
    }
    // The names of the spells the engine offers for a query through the
    // index, in stored order; every spell when the query cannot use it.
    QStringList Offered(const QString& query) {
        const TextIndex::Condition c = TextIndex::Candidates(Db(), TextQuery::Parse(query));
        if (c.sql.isEmpty())
            return Column(QStringLiteral("SELECT \"Name\" FROM \"Spells\" ORDER BY rowid"));
        return Column(
            QStringLiteral("SELECT \"Name\" FROM \"Spells\" WHERE %1 ORDER BY rowid").arg(c.sql),
            {c.value});
    }
    // Whether the file's index agrees with its spells, as its own check says.
    void ExpectFileIndexInStep() {
        if (LibraryEngine() != Engine::File) return;
        EXPECT_NO_THROW(Exec(QStringLiteral(
            "INSERT INTO \"TW_Spells_Text\"(\"TW_Spells_Text\") VALUES('integrity-check')")));
        EXPECT_EQ(Column(QStringLiteral("SELECT after FROM \"TW_Spells_TextLater\"")),
                  QStringList());
    }
};

struct QueryCase {
    const char* title;
    const char* query;
    QStringList found;  // in the order the program ranks them
    bool narrows;       // the index leaves out "Healing Word"
};

const QueryCase Queries[] = {
    {"OneWord", "fire", {"Fire Bolt"}, true},
    {"WordsInAnyOrderAndCase", "DAMAGE Fire", {"Fire Bolt"}, true},
    {"Phrase", "\"fire damage\"", {"Fire Bolt"}, true},
    {"PhraseOutOfOrderFindsNothing", "\"damage fire\"", {}, true},
    {"Prefix", "necro*", {"Necrotic Touch"}, true},
    {"ExcludedWord", "undead -turn", {"Healing Word"}, false},
    {"OnlyAnExcludedWord", "-v", {"Mail Ward", "Necrotic Touch"}, false},
    {"SlashedO", "orsted", {"Ørsted's Spark"}, true},
    {"SharpS", "grosser", {"Ørsted's Spark"}, true},
    {"Ligature", "coeur", {"Cœur de Flamme"}, true},
    {"AccentAndCase", "brulent", {"Cœur de Flamme"}, true},
    {"HyphenatedIsAPhrase", "morts-vivants", {"Cœur de Flamme"}, true},
    {"TwoMarksOnOneLetter", "lua thieng", {"Lửa Thiêng"}, true},
    {"AccentedQuery", "Élan", {"Cœur de Flamme", "Fire Bolt"}, true},
    {"WordsInsideAnAddress", "tower example", {"Mail Ward"}, true},
    {"NumberAfterAPoint", "5 feet", {"Mail Ward"}, true},
    {"PrefixOfAComponent", "sulph*", {"Fire Bolt"}, true},
    {"NoMatch", "dragon", {}, true},
};

class Queried : public TextIndexFixture {};

// Each query on both engines: what the program finds, and the engine's
// candidates holding at least those.
TEST_P(Queried, FindTheSameSpellsOnBothEngines) {
    ImportTexts(Spellbook);
    LibraryReader reader(Settings());
    EXPECT_TRUE(reader.TextIndexed());
    const ProcessRun after = ProcessRun::Run(TwLibrary, {"spells", "--text", "heal*"});
    EXPECT_EQ(after.exitCode, 0) << after.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(after.err), QString());
    for (const QueryCase& c : Queries) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(Found(QString::fromUtf8(c.query)), c.found);
        const QStringList offered = Offered(QString::fromUtf8(c.query));
        for (const QString& name : c.found)
            EXPECT_TRUE(offered.contains(name)) << name.toStdString();
        if (c.narrows) {
            EXPECT_FALSE(offered.contains(QStringLiteral("Healing Word")));
        }
    }
}

// Only the writes that count reach the index: a failed import leaves the
// kept spells indexed and the failing one not; a spellbook import indexes
// its new spells; an overwrite replaces the old words.
TEST_P(Queried, StaysInStepWithTheImportsThatEndWhole) {
    ImportTexts({Spellbook[0]});
    LoadTexts({{"Frost Lance", "Shards of ice.", "V", "Aldric Venn"},
               {"Boom", "An exploding ember.", "V", "Aldric Venn"},
               {"Ice Hex", "A hex of ice.", "V", "Aldric Venn"}});
    Database::SetWriteHook([](const QString& table, const QStringList& values) {
        if (table == u"SpellandSphere" && values.contains(QStringLiteral("Boom")))
            throw TW_Error(TW_Error::ObjectError, QString(), QStringLiteral("Disk on fire"));
    });
    const auto unhook = qScopeGuard([] { Database::SetWriteHook(nullptr); });
    EXPECT_THROW(Library()->ImportSpells(Checked()), TW_Error);
    Database::SetWriteHook(nullptr);
    EXPECT_EQ(Found(QStringLiteral("ice")), QStringList({"Frost Lance"}));
    EXPECT_EQ(Found(QStringLiteral("ember")), QStringList());
    EXPECT_EQ(Offered(QStringLiteral("ember")), QStringList());
    ExpectFileIndexInStep();

    LoadTexts({{"Fire Bolt", "A lance of flame.", "V", "Aldric Venn"},
               {"Hex Ward", "Wards off a hex.", "V", "Aldric Venn"}});
    SetSpellbookHeader({"Grimoire", "5", "Elf", "Mage", "", "", "", "", "", "", "", "", ""});
    Library()->ImportSpellbook(loadedFile.header, Checked(), true, true, true);
    EXPECT_EQ(Found(QStringLiteral("hex")), QStringList({"Hex Ward"}));
    EXPECT_EQ(Found(QStringLiteral("lance")), QStringList({"Frost Lance", "Fire Bolt"}));
    EXPECT_EQ(Found(QStringLiteral("bolt damage")), QStringList());
    EXPECT_EQ(Offered(QStringLiteral("damage")), QStringList());
    ExpectFileIndexInStep();
}

// A library made before the index is searched without it, to the same
// spells, until upgrade makes it; then the engine narrows the spells.
TEST_P(Queried, AnOlderLibraryIsSearchedBeforeAndAfterUpgrade) {
    ImportTexts(Spellbook);
    if (LibraryEngine() == Engine::File) {
        for (const char* trigger : {"_ai", "_bu", "_bd", "_au"})
            Exec(QStringLiteral("DROP TRIGGER \"TW_Spells_Text%1\"").arg(QLatin1String(trigger)));
        Exec(QStringLiteral("DROP TABLE \"TW_Spells_Text\""));
        Exec(QStringLiteral("DROP VIEW \"TW_Spells_TextSource\""));
        Exec(QStringLiteral("PRAGMA user_version = 1"));
    } else {
        Exec(QStringLiteral("DROP INDEX \"TW_Spells_Text\""));
        Exec(QStringLiteral(
            "COMMENT ON TABLE \"Sphere Names\" IS 'TW Viewer spell library, version 1'"));
    }
    CloseDb();
    {
        LibraryReader reader(Settings());
        EXPECT_FALSE(reader.TextIndexed());
    }
    for (const QueryCase& c : Queries) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(Found(QString::fromUtf8(c.query)), c.found);
    }
    const QString notIndexed = QStringLiteral(
        "Searched without a text index, more slowly: the library's owner adds one with "
        "'tw-library upgrade'.\n");
    const ProcessRun before = ProcessRun::Run(TwLibrary, {"search", "heal*"});
    EXPECT_EQ(before.exitCode, 0) << before.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(before.err), notIndexed);
    const ProcessRun upgrade = ProcessRun::Run(TwLibrary, {QStringLiteral("upgrade")});
    EXPECT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString();
    LibraryReader reader(Settings());
    EXPECT_TRUE(reader.TextIndexed());
    const ProcessRun after = ProcessRun::Run(TwLibrary, {"spells", "--text", "heal*"});
    EXPECT_EQ(after.exitCode, 0) << after.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(after.err), QString());
    for (const QueryCase& c : Queries) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(Found(QString::fromUtf8(c.query)), c.found);
        if (c.narrows) {
            EXPECT_FALSE(Offered(QString::fromUtf8(c.query)).contains("Healing Word"));
        }
    }
    ExpectFileIndexInStep();
}

std::string EngineName(const ::testing::TestParamInfo<Engine>& engine) {
    return engine.param == Engine::File ? "File" : "Server";
}

INSTANTIATE_TEST_SUITE_P(Engines, Queried, ::testing::Values(Engine::File, Engine::Server),
                         EngineName);

class FileTextIndex : public TextIndexFixture {};

// The sqlcipher shell writes the file without the program's functions; the
// index's triggers keep it in step all the same.
TEST_P(FileTextIndex, KeptInStepByAPlainConnection) {
    // Without the rare texts, which every query is offered.
    ImportTexts({Spellbook.begin(), Spellbook.begin() + 4});
    CloseDb();
    sqlite3* plain = nullptr;
    ASSERT_EQ(sqlite3_open_v2(Settings().path.toUtf8().constData(), &plain, SQLITE_OPEN_READWRITE,
                              nullptr),
              SQLITE_OK);
    const auto close = qScopeGuard([plain] { sqlite3_close(plain); });
    const QByteArray key = "PRAGMA key = '" + Settings().password.toUtf8() + "'";
    for (const char* sql :
         {key.constData(),
          "INSERT INTO \"Spells\" (\"Name\", \"Description\") VALUES ('Gale', 'A gust of wind.')",
          "UPDATE \"Spells\" SET \"Description\" = 'Smoke and ash.' WHERE \"Name\" = 'Fire Bolt'",
          "DELETE FROM \"Spells\" WHERE \"Name\" = 'Turn Undead'"}) {
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(plain, sql, nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "");
        sqlite3_free(message);
    }
    EXPECT_EQ(Offered(QStringLiteral("gust")), QStringList({"Gale"}));
    EXPECT_EQ(Offered(QStringLiteral("ash")), QStringList({"Fire Bolt"}));
    EXPECT_EQ(Offered(QStringLiteral("damage")), QStringList());
    EXPECT_EQ(Offered(QStringLiteral("terror")), QStringList());
    ExpectFileIndexInStep();
}

// The stored-code check takes the index's triggers as the library's own only
// as this program defines them, over its view as defined.
TEST_P(FileTextIndex, OwnTriggersPassTheStoredCodeCheckOnlyAsDefined) {
    EXPECT_EQ(Db().StoredCode(), QStringList());
    EXPECT_NO_THROW(ImportTransaction::RequireNoStoredCode(Db()));
    Exec(QStringLiteral("DROP TRIGGER \"TW_Spells_Text_bd\""));
    Exec(
        QStringLiteral("CREATE TRIGGER \"TW_Spells_Text_bd\" BEFORE DELETE ON \"Spells\" BEGIN "
                       "DELETE FROM \"TW_Spells_Text\" WHERE docid = old.rowid; DELETE FROM "
                       "\"Spellbook\"; END"));
    EXPECT_EQ(Db().StoredCode(), QStringList({"\"TW_Spells_Text_bd\" on \"Spells\""}));
    EXPECT_THROW(ImportTransaction::RequireNoStoredCode(Db()), TW_Error);

    const QString view =
        Column(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'TW_Spells_TextSource'"))
            .value(0);
    Exec(QStringLiteral("DROP TRIGGER \"TW_Spells_Text_bd\""));
    Exec(QStringLiteral("DROP VIEW \"TW_Spells_TextSource\""));
    Exec(QString(view).replace(QStringLiteral("char(10)"), QStringLiteral("char(32)")));
    EXPECT_EQ(Db().StoredCode(), QStringList({"\"TW_Spells_Text_ai\" on \"Spells\"",
                                              "\"TW_Spells_Text_au\" on \"Spells\"",
                                              "\"TW_Spells_Text_bu\" on \"Spells\""}));
}

// Every character beside two ASCII words: where the tokenizer, after the
// view's replacements, would not give the program's ASCII words (or their
// ASCII starts) as tokens, the view marks the text rare. Unassigned code
// points are no text's.
TEST_P(FileTextIndex, EveryCharacterIsFoldedAsTheProgramFoldsOrMarkedRare) {
    Exec(QStringLiteral("CREATE VIRTUAL TABLE temp.words USING fts3tokenize(%1)")
             .arg(TextIndex::FileTokenizer().replace(u' ', QStringLiteral(", "))));
    const std::unique_ptr<DbStatement> tokens =
        Db().Prepare(QStringLiteral("SELECT token FROM temp.words WHERE input = ?1"));
    const auto rare = [](char32_t c) {
        return std::any_of(TextIndex::RareRanges().begin(), TextIndex::RareRanges().end(),
                           [c](const auto& r) { return c >= r.first && c <= r.second; });
    };
    QStringList unfolded;
    for (char32_t c = 1; c < 0x10000; ++c) {
        if ((c >= 0xD800 && c < 0xE000) || QChar::category(c) == QChar::Other_NotAssigned ||
            rare(c))
            continue;
        const QString text = QStringLiteral("ab") + QString::fromUcs4(&c, 1) + QStringLiteral("cd");
        QString indexed = text;
        for (const auto& [from, to] : TextIndex::FileFolds()) indexed.replace(QChar(from), to);
        tokens->Reset();
        tokens->Bind(1, indexed);
        QStringList given;
        while (tokens->Step()) given.append(tokens->ColumnText(0));
        for (const QString& word : TextQuery::Words(text)) {
            QString ascii;
            for (const QChar w : word) {
                if (w.unicode() >= 0x80) break;
                ascii += w;
            }
            const bool kept =
                ascii == word ? given.contains(word)
                              : std::any_of(given.begin(), given.end(), [&ascii](const QString& t) {
                                    return t.startsWith(ascii);
                                });
            if (!ascii.isEmpty() && !kept)
                unfolded.append(QStringLiteral("U+%1").arg(uint(c), 4, 16, QChar(u'0')));
        }
    }
    EXPECT_EQ(unfolded, QStringList());
    // And the view marks them: a rare letter, a loose mark, a symbol beyond the basic plane.
    ImportTexts({{"Rare", "Vi\u1EC7t, cafe\u0301s, fire\U0001F525bolt", "V", "A"}});
    for (const char* query : {"viet", "cafes", "bolt"}) {
        SCOPED_TRACE(query);
        EXPECT_EQ(Offered(QString::fromUtf8(query)), QStringList({"Rare"}));
        EXPECT_EQ(Found(QString::fromUtf8(query)), QStringList({"Rare"}));
    }
}

// Two ways the index falls out of step with the spells through a plain
// connection: the spells' rowids renumbered while the triggers were away, and
// a writer leaving its mark for rows it would index later. Verify finds it,
// upgrade fills the index again, and the spells moved are found again.
struct OutOfStepCase {
    const char* title;
    QStringList sql;
};

const OutOfStepCase OutOfStep[] = {
    {"rowids renumbered",
     {"DROP TRIGGER \"TW_Spells_Text_bu\"", "DROP TRIGGER \"TW_Spells_Text_au\"",
      "UPDATE \"Spells\" SET rowid = rowid + 1000 WHERE \"Name\" = 'Turn Undead'", "%bu", "%au"}},
    {"rows left to index later",
     {"INSERT INTO \"TW_Spells_TextLater\" (after) VALUES (0)",
      "UPDATE \"Spells\" SET \"Description\" = 'Undead gust.' WHERE \"Name\" = 'Fire "
      "Bolt'"}},
};

TEST_P(FileTextIndex, OutOfStepIsFoundByVerifyAndMendedByUpgrade) {
    for (const OutOfStepCase& c : OutOfStep) {
        SCOPED_TRACE(c.title);
        ImportTexts({Spellbook.begin(), Spellbook.begin() + 4});
        const auto stored = [this](const char* trigger) {
            return Column(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = "
                                         "'TW_Spells_Text_%1'")
                              .arg(QLatin1String(trigger)))
                .value(0);
        };
        const QString bu = stored("bu");
        const QString au = stored("au");
        for (const QString& sql : c.sql) Exec(sql == u"%bu" ? bu : sql == u"%au" ? au : sql);
        const auto found = [this] {
            QStringList names = Found(QStringLiteral("undead"));
            names.sort();
            return names;
        };
        const QStringList undead = Column(QStringLiteral(
            "SELECT \"Name\" FROM \"Spells\" WHERE \"Description\" LIKE '%undead%' ORDER BY "
            "\"Name\""));
        ASSERT_NE(found(), undead);
        CloseDb();

        const QString file = Settings().path;
        const ProcessRun damaged = ProcessRun::Run(TwLibrary, {QStringLiteral("verify")});
        EXPECT_EQ(damaged.exitCode, 1) << damaged.err.toStdString();
        EXPECT_EQ(QString::fromUtf8(damaged.out),
                  QStringLiteral("damaged: the text index is out of step with the spells, so "
                                 "text searches miss spells; \"tw-library upgrade\" makes it "
                                 "again\nThe spell library %1 is damaged\n")
                      .arg(file));
        const ProcessRun upgrade = ProcessRun::Run(TwLibrary, {QStringLiteral("upgrade")});
        EXPECT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString();
        EXPECT_EQ(QString::fromUtf8(upgrade.out),
                  QStringLiteral("The spell library \"%1\" is at version 2 already\nIts text "
                                 "index was out of step with the spells and is made again\n")
                      .arg(file));
        const ProcessRun sound = ProcessRun::Run(TwLibrary, {QStringLiteral("verify")});
        EXPECT_EQ(sound.exitCode, 0) << sound.out.toStdString();
        EXPECT_EQ(QString::fromUtf8(sound.out),
                  QStringLiteral("The spell library %1 is sound\n").arg(file));
        const ProcessRun again = ProcessRun::Run(TwLibrary, {QStringLiteral("upgrade")});
        EXPECT_EQ(QString::fromUtf8(again.out),
                  QStringLiteral("The spell library \"%1\" is at version 2 already\n").arg(file));
        EXPECT_EQ(found(), undead);
        ExpectFileIndexInStep();
        Exec(QStringLiteral("DELETE FROM \"Spells\""));
    }
}

INSTANTIATE_TEST_SUITE_P(File, FileTextIndex, ::testing::Values(Engine::File), EngineName);

class ServerTextIndex : public TextIndexFixture {};

// Every character the program folds to ASCII, between two ASCII words: the
// server's index holds the program's ASCII words (a word of the program's
// with more than ASCII, its ASCII start as a prefix).
TEST_P(ServerTextIndex, HoldsTheProgramsAsciiWordsBesideEveryFoldedCharacter) {
    QStringList texts;
    QStringList queries;
    for (const auto& [c, fold] : SearchFold::AsciiFolds()) {
        const QString text = QStringLiteral("ab") + QChar(c) + QStringLiteral("cd");
        QStringList terms;
        for (const QString& word : TextQuery::Words(text)) {
            QString ascii;
            for (const QChar w : word) {
                if (w.unicode() >= 0x80) break;
                ascii += w;
            }
            if (!ascii.isEmpty()) terms.append(ascii == word ? word : ascii + ":*");
        }
        texts.append(text);
        queries.append(terms.join(QStringLiteral(" & ")));
    }
    ASSERT_GT(texts.size(), 1000);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        Exec(QStringLiteral("INSERT INTO \"Spells\" (\"Name\", \"Frequency\") VALUES (?1, ?2)"),
             {texts[i], queries[i]});
    }
    const TextIndex::Condition c = TextIndex::Candidates(Db(), TextQuery::Parse(u"x"));
    ASSERT_FALSE(c.sql.isEmpty());
    // The condition's own expression, each row asked for its own words.
    const QString missed = QStringLiteral("SELECT \"Name\" FROM \"Spells\" WHERE NOT (%1)")
                               .arg(QString(c.sql).replace(QStringLiteral("Cast(?1 As text)"),
                                                           QStringLiteral("\"Frequency\"")));
    EXPECT_EQ(Column(missed), QStringList());
}

// An index of the name made with another fold, as an older program made it,
// is never used by the planner for this program's searches: it counts as
// missing, searches still find the same spells, and upgrade replaces it.
TEST_P(ServerTextIndex, AnIndexOfAnotherFoldCountsAsMissingUntilUpgrade) {
    ImportTexts(Spellbook);
    Exec(QStringLiteral("DROP INDEX \"TW_Spells_Text\""));
    Exec(QStringLiteral("CREATE INDEX \"TW_Spells_Text\" ON \"Spells\" USING gin "
                        "(to_tsvector('simple', %1))")
             .arg(PgConnection::AccentBlindFold(QStringLiteral("\"Description\""), false)));
    CloseDb();
    {
        LibraryReader reader(Settings());
        EXPECT_FALSE(reader.TextIndexed());
    }
    EXPECT_EQ(Found(QStringLiteral("brulent")), QStringList({"Cœur de Flamme"}));
    const ProcessRun upgrade = ProcessRun::Run(TwLibrary, {QStringLiteral("upgrade")});
    EXPECT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString();
    {
        LibraryReader reader(Settings());
        EXPECT_TRUE(reader.TextIndexed());
    }
    EXPECT_EQ(Found(QStringLiteral("brulent")), QStringList({"Cœur de Flamme"}));
    EXPECT_EQ(Offered(QStringLiteral("brulent")), QStringList({"Cœur de Flamme"}));
}

struct EncodingCase {
    const char* title;
    const char* encoding;  // of a new database; none: the library's own
    bool utf8;
};

const EncodingCase Encodings[] = {
    {"the library's UTF-8 database", nullptr, true},
    {"a database of bytes", "SQL_ASCII", false},
};

// normalize() is refused where the text is not UTF-8: there the fold is
// the one by translate(), and it still folds.
TEST_P(ServerTextIndex, TheFoldSuitsTheDatabasesEncoding) {
    for (const EncodingCase& c : Encodings) {
        SCOPED_TRACE(c.title);
        std::unique_ptr<PgConnection> other;
        if (c.encoding) {
            const std::optional<TestServer> server = TestServer::Find();
            ASSERT_TRUE(server);
            const QString name =
                QStringLiteral("tw_bytes_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
            PgConnection(server->Value("TW_TEST_PG_URI"))
                .Exec(QStringLiteral("CREATE DATABASE %1 ENCODING '%2' TEMPLATE template0")
                          .arg(name, QLatin1String(c.encoding)));
            QString uri = server->Value("TW_TEST_PG_URI");
            uri.chop(QStringLiteral("postgres").size());
            other = std::make_unique<PgConnection>(uri + name);
        }
        PgConnection& db = other ? *other : static_cast<PgConnection&>(Db());
        EXPECT_EQ(db.Utf8(), c.utf8);
        const std::unique_ptr<DbStatement> folded = db.Prepare(
            QStringLiteral("SELECT %1")
                .arg(PgConnection::AccentBlindFold(QStringLiteral("Cast(?1 As text)"), db.Utf8())));
        folded->Bind(1, QStringLiteral("Turn UNDEAD, 3 Feet"));
        ASSERT_TRUE(folded->Step());
        EXPECT_EQ(folded->ColumnText(0), QStringLiteral("turn undead, 3 feet"));
    }
}

INSTANTIATE_TEST_SUITE_P(Server, ServerTextIndex, ::testing::Values(Engine::Server), EngineName);

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// tw-library spells, spellbooks and export, run as a user runs them, over
// small fixed libraries and over generated ones.
#include "QStringPrinter.h"

#include "exchange/ExchangeWriter.h"
#include "library/LibrarySettings.h"
#include "library/engine/DbConnection.h"
#include "library/engine/DbStatement.h"
#include "library/engine/LibraryFile.h"
#include "model/Windows1252.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <random>

namespace {

// The Spells table's columns as the insert and select statements name them, bracketed where a name
// holds spaces. Index i here and in SpellKeys is the same field, which spellObject relies on.
// generate relies on index 0 being the name, 10 the casting time type, 12 the description and 13
// the author.
const QStringList SpellColumns = {"Name",
                                  "Lvl",
                                  "Frequency",
                                  "Book",
                                  "Page",
                                  "Components",
                                  "Range",
                                  "Duration",
                                  "[Area of Effect]",
                                  "[Casting Time]",
                                  "[Casting Time Type]",
                                  "[Saving Throw]",
                                  "Description",
                                  "Author"};
// show's keys for the same columns.
const QStringList SpellKeys = {"name",
                               "level",
                               "frequency",
                               "book_number",
                               "page_number",
                               "components",
                               "range",
                               "duration",
                               "area_of_effect",
                               "casting_time",
                               "casting_time_type",
                               "saving_throw",
                               "description",
                               "author"};
// The SpellCasters table's columns: the book's name, level, race and class, then nine per-level
// values. show and spellbooks give those nine as the "per_level" array.
const QStringList HeaderColumns = {"Spellbook", "Lvl",    "Race",   "Class", "First",
                                   "Second",    "Third",  "Fourth", "Fifth", "Sixth",
                                   "Seventh",   "Eighth", "Ninth"};

// The result of one run: the exit code, stdout as raw bytes so it can be compared byte for byte,
// and stderr decoded as UTF-8.
struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

using Row = QStringList;

// Each test gets a new library file in its own temporary directory and keeps a connection to it
// open. Rows can then be stored straight into the tables, and the program runs against what was
// stored.
class ReadbackCli : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The password reaches every run through the environment, and LibraryFile::Open uses it
        // for any second library.
        settings = {dir.filePath("Spells.mdb"), QStringLiteral("readback key")};
        // The library is created holding two schools. Every other school name in these tests
        // exists only as a spell's SpellandSphere row.
        LibraryFile::Create(settings, {"Abjuration", "Necromancy"});
        db = LibraryFile::Open(settings);
    }

    // Runs tw-library as a user would, with --library pointing at the fixture's file unless
    // another is given. The password comes from TW_LIBRARY_PASSWORD, and TW_LIBRARY is removed so
    // the caller's environment cannot name a different library. The working directory is the
    // temporary one, so relative output paths such as -o x.spel land there.
    Outcome Run(const QStringList& args, const QString& library = QString()) {
        QProcess p;
        // Taken at each call, so a variable set with qputenv just before a run, as COLUMNS is
        // below, reaches the program.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TW_LIBRARY_PASSWORD", settings.password);
        env.remove("TW_LIBRARY");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(TW_BIN_DIR "/tw-library"),
                QStringList{"--library", library.isEmpty() ? settings.path : library} + args);
        // A run that does not finish within a minute, or that crashes, fails the test but still
        // returns, so the caller's checks run on whatever was captured.
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        return {p.exitCode(), p.readAllStandardOutput(),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // Runs the program and parses stdout as JSON. A nonzero exit is reported with stderr and a
    // parse failure with the raw output; in either case the test goes on with the possibly null
    // document.
    QJsonDocument Json(const QStringList& args, const QString& library = QString()) {
        const Outcome r = Run(args, library);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
        return doc;
    }

    // Builds an insert with numbered parameters, so values are bound rather than spliced into the
    // SQL. For the Spellbook table and its two columns this gives INSERT INTO "Spellbook"
    // (Caster,SpellName) VALUES (?1,?2). Column names are joined as given, so bracketed names pass
    // through. Values are bound in order from 1, and a list shorter than the columns leaves the
    // rest unbound.
    void Insert(const QString& table, const QStringList& columns, const Row& values) {
        QStringList marks;
        for (int i = 1; i <= columns.size(); ++i) marks.append(QStringLiteral("?%1").arg(i));
        const auto s = db->Prepare(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                       .arg(table, columns.join(u','), marks.join(u',')));
        for (int i = 0; i < values.size(); ++i) s->Bind(i + 1, values[i]);
        s->Step();
    }
    // Pads the row with empty strings to all fourteen columns, so tests can give only the leading
    // values. It then adds one SpellandSphere row per school under the spell's name, in the given
    // order, which the rowid order in storedSpells reads back.
    void StoreSpell(Row values, const QStringList& schools) {
        while (values.size() < SpellColumns.size()) values.append(QString());
        Insert("Spells", SpellColumns, values);
        for (const QString& school : schools)
            Insert("SpellandSphere", {"Name", "Sphere"}, {values[0], school});
    }
    // Pads the header to all thirteen columns and stores each listed spell name under the book's
    // name, in order and as given. Nothing checks that such a spell exists; Listing relies on that
    // for a book that lists a missing spell.
    void StoreSpellbook(Row header, const QStringList& spells) {
        while (header.size() < HeaderColumns.size()) header.append(QString());
        Insert("SpellCasters", HeaderColumns, header);
        for (const QString& spell : spells)
            Insert("Spellbook", {"Caster", "SpellName"}, {header[0], spell});
    }

    // Collects every row the statement yields, each column as text, in the order the SQL gives.
    static std::vector<Row> Query(DbConnection& c, const QString& sql) {
        const auto s = c.Prepare(sql);
        std::vector<Row> result;
        while (s->Step()) {
            Row row;
            for (int i = 0; i < s->ColumnCount(); ++i) row.append(s->ColumnText(i));
            result.push_back(row);
        }
        return result;
    }

    QTemporaryDir dir;
    LibrarySettings settings;
    std::unique_ptr<DbConnection> db;
};

// The "name" of each object in a top-level array; a document that is not an array yields an empty
// list.
QStringList names(const QJsonDocument& doc) {
    QStringList result;
    for (const QJsonValue& v : doc.array()) result.append(v.toObject().value("name").toString());
    return result;
}

// --- the contract, over a small fixed library ---------------------------------

class Listing : public ReadbackCli {
protected:
    // Four spells chosen for ordering and matching: one name in lower case, one starting with an
    // accented capital, two spells whose authors differ only in letter case, and one spell with no
    // schools. Of the two spellbooks, one lists a spell in another letter case than its stored
    // name, and the other lists a spell the library does not hold.
    void SetUp() override {
        ReadbackCli::SetUp();
        StoreSpell({"Gloom Ward", "2", "", "", "", "", "", "", "", "", "", "", "", "Aldric Venn"},
                   {"Abjuration", "Illusion/Phantasm"});
        StoreSpell(
            {"ember lattice", "10", "", "", "", "", "", "", "", "", "", "", "", "Aldric Venn"},
            {"Invocation/Evocation"});
        StoreSpell(
            {"Éclat de Feu", "1", "", "", "", "", "", "", "", "", "", "", "", "Maëlle Corbin"},
            {"Necromancy"});
        StoreSpell(
            {"Stone Lantern", "1", "", "", "", "", "", "", "", "", "", "", "", "MAËLLE CORBIN"},
            {});
        StoreSpellbook({"Grimoire", "7", "Elf", "Mage", "4", "3"}, {"Stone Lantern", "gloom ward"});
        StoreSpellbook({"Ashen Book", "3"}, {"Gloom Ward", "Forgotten Spell"});
    }
};

// One spells invocation: the arguments after spells --format json, and the names expected, in
// output order.
struct FilterCase {
    friend void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.title; }
    const char* title;
    QStringList args;
    QStringList names;  // in output order
};

class Filters : public Listing, public ::testing::WithParamInterface<FilterCase> {};

// Compares names only, in order, so both the filter and the ordering are checked.
TEST_P(Filters, TakeTheMatchingSpellsOrderedByName) {
    EXPECT_EQ(names(Json(QStringList{"spells", "--format", "json"} + GetParam().args)),
              GetParam().names);
}

// Order ignores letter case, so "ember lattice" comes first, and the accented "Éclat de Feu" sorts
// after the ASCII names. Name and caster match part of the value ignoring case, also beyond ASCII:
// "maëlle" finds both spellings of that author. A school must be named whole. Repeating --school
// matches a spell holding any of them, including a school only spells hold. Different filters must
// all match.
INSTANTIATE_TEST_SUITE_P(
    ReadbackCli, Filters,
    ::testing::Values(
        FilterCase{.title = "NoneOrderedIgnoringCase",
                   .args = {},
                   .names = {"ember lattice", "Gloom Ward", "Stone Lantern", "Éclat de Feu"}},
        FilterCase{
            .title = "NamePartIgnoringCase", .args = {"--name", "WARD"}, .names = {"Gloom Ward"}},
        FilterCase{
            .title = "NamePartBeyondAscii", .args = {"--name", "éCLAT"}, .names = {"Éclat de Feu"}},
        FilterCase{.title = "CasterPartBeyondAscii",
                   .args = {"--caster", "maëlle"},
                   .names = {"Stone Lantern", "Éclat de Feu"}},
        FilterCase{.title = "SchoolWholeNameIgnoringCase",
                   .args = {"--school", "abjuration"},
                   .names = {"Gloom Ward"}},
        FilterCase{.title = "RepeatedSchoolMeansAny",
                   .args = {"--school", "NECROMANCY", "--school", "invocation/evocation"},
                   .names = {"ember lattice", "Éclat de Feu"}},
        FilterCase{.title = "LevelExactly",
                   .args = {"--level", "1"},
                   .names = {"Stone Lantern", "Éclat de Feu"}},
        FilterCase{.title = "FiltersTogether",
                   .args = {"--level", "1", "--caster", "corbin", "--school", "Necromancy"},
                   .names = {"Éclat de Feu"}}),
    [](const auto& param) { return std::string(param.param.title); });

// What a person is told when a filter or a name finds nothing; stdout stays
// what scripts read.
struct MissCase {
    // Prints the case by its title.
    friend void PrintTo(const MissCase& c, std::ostream* os) { *os << c.title; }
    const char* title;
    QStringList args;
    int exitCode;
    QString err;                                   // stderr, whole (or its start, for a refusal)
    std::optional<QByteArray> out = std::nullopt;  // stdout, whole, where it matters
};

class Misses : public Listing, public ::testing::WithParamInterface<MissCase> {};

// A miss that still exits 0 must put exactly the stated text on stderr. A refusal's stderr must
// end with the program's name, the message and a newline.
TEST_P(Misses, SayWhatWasNotFoundAndWhatIsNear) {
    const Outcome r = Run(GetParam().args);
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err.toStdString();
    if (GetParam().exitCode == 0) {
        EXPECT_EQ(r.err, GetParam().err);
    } else {
        // The cards module's toolkit may warn first about the session it runs in.
        EXPECT_TRUE(r.err.endsWith("tw-library: " + GetParam().err + "\n")) << r.err.toStdString();
    }
    // Stdout is checked only for cases that state it.
    if (GetParam().out) {
        EXPECT_EQ(r.out, *GetParam().out);
    }
}

// An empty result still prints the format's frame on stdout: the text header, an empty JSON array
// or the CSV header line. The miss goes to stderr with exit 0. An unknown school, spellbook or
// spell exits 1 and suggests the nearest whole name where one is close, even a school only spells
// hold. A spellbook's spells are listed in stored order under the library's spelling of each name.
// A listed spell the library lacks is named on stderr without failing the run.
INSTANTIATE_TEST_SUITE_P(
    ReadbackCli, Misses,
    ::testing::Values(
        MissCase{.title = "NothingMatchesText",
                 .args = {"spells", "--name", "zzz"},
                 .exitCode = 0,
                 .err = "No spells match.\n",
                 .out = "Name  Level  Caster  Schools\n"},
        MissCase{.title = "NothingMatchesJson",
                 .args = {"spells", "--level", "9", "--format", "json"},
                 .exitCode = 0,
                 .err = "No spells match.\n",
                 .out = "[\n]\n"},
        MissCase{.title = "NothingMatchesCsv",
                 .args = {"spells", "--caster", "nobody", "--format", "csv"},
                 .exitCode = 0,
                 .err = "No spells match.\n",
                 .out = "name,level,frequency,book_number,page_number,components,range,duration,"
                        "area_of_effect,casting_time,casting_time_type,saving_throw,description,"
                        "author,schools\r\n"},
        MissCase{.title = "AWholeLibraryIsNoMiss", .args = {"spells"}, .exitCode = 0, .err = ""},
        MissCase{.title = "SchoolPartIsNoSchool",
                 .args = {"spells", "--school", "Abj"},
                 .exitCode = 1,
                 .err = "The library holds no school \"Abj\". Did you mean \"Abjuration\"?"},
        MissCase{.title = "SchoolHeldOnlyBySpellsIsSuggested",
                 .args = {"export", "--school", "illusion", "-o", "x.spel"},
                 .exitCode = 1,
                 .err = "The library holds no school \"illusion\". Did you mean "
                        "\"Illusion/Phantasm\"?"},
        MissCase{.title = "SchoolSlipsSuggestTheNearest",
                 .args = {"cards", "--school", "Necromanse", "-o", "x.pdf"},
                 .exitCode = 1,
                 .err = "The library holds no school \"Necromanse\". Did you mean "
                        "\"Necromancy\"?"},
        MissCase{.title = "SchoolFarFromAny",
                 .args = {"spells", "--school", "xyzzy"},
                 .exitCode = 1,
                 .err = "The library holds no school \"xyzzy\"."},
        MissCase{.title = "SpellbookSuggested",
                 .args = {"export", "--spellbook", "grimoir", "-o", "x.sbok"},
                 .exitCode = 1,
                 .err = "The library holds no spellbook \"grimoir\". Did you mean \"Grimoire\"?"},
        MissCase{.title = "SpellbookInAnyCaseListsItsSpellsInOrder",
                 .args = {"spells", "--spellbook", "GRIMOIRE"},
                 .exitCode = 0,
                 .err = "",
                 .out = "Name           Level  Caster         Schools\n"
                        "Stone Lantern  1      MAËLLE CORBIN  \n"
                        "Gloom Ward     2      Aldric Venn    Abjuration, Illusion/Phantasm\n"},
        MissCase{.title = "SpellbookListingAMissingSpell",
                 .args = {"spells", "--spellbook", "ashen book", "--format", "csv"},
                 .exitCode = 0,
                 .err = "Left out \"Forgotten Spell\": not in the library\n"},
        MissCase{.title = "NoSuchSpell",
                 .args = {"spell", "lantern stone"},
                 .exitCode = 1,
                 .err = "The library holds no spell \"lantern stone\"."},
        MissCase{.title = "SpellPartSuggestsWholeNames",
                 .args = {"spell", "lantern"},
                 .exitCode = 1,
                 .err = "The library holds no spell \"lantern\". Did you mean \"Stone Lantern\"?"}),
    [](const auto& param) { return std::string(param.param.title); });

// COLUMNS is set in this process before the run, since Run copies the current environment, and
// removed after. At 40 columns the description wraps before "field.": "Ash falls like snow over
// the whole" is 34 characters, and " field." would make it 41. The spell is found by name ignoring
// case, and its schools keep their stored order. Its spellbooks come in name order, not stored
// order, one of them listing the spell in upper case. The stored unit "Hours(s)" is shown as
// "Hour(s)".
TEST_F(Listing, SpellShowsEveryFieldLabelledTheDescriptionWrappedAndItsSpellbooks) {
    StoreSpell(
        {"Veil of Ash", "3", "Rare", "2", "114", "V,S,M", "30 yards", "1 turn", "", "1", "Hours(s)",
         "Neg.", "Ash falls like snow over the whole field.\r\nIt lasts until dawn.", "Corbin"},
        {"Necromancy", "Abjuration"});
    StoreSpellbook({"Cinder Codex", "5"}, {"VEIL OF ASH"});
    StoreSpellbook({"Ashen Tome", "5"}, {"Veil of Ash"});
    qputenv("COLUMNS", "40");
    const Outcome r = Run({"spell", "veil OF ash"});
    qunsetenv("COLUMNS");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out),
              "Veil of Ash\n"
              "Level:          3\n"
              "Schools:        Necromancy, Abjuration\n"
              "Caster:         Corbin\n"
              "Book:           Book 2, p. 114\n"
              "Frequency:      Rare\n"
              "Casting time:   1 Hour(s)\n"
              "Range:          30 yards\n"
              "Duration:       1 turn\n"
              "Area of effect: \n"
              "Components:     V,S,M\n"
              "Saving throw:   Neg.\n"
              "Spellbooks:     Ashen Tome, Cinder Codex\n"
              "\n"
              "Ash falls like snow over the whole\n"
              "field.\n"
              "It lasts until dawn.\n");
}

// A listing's JSON must equal what show gives for the same spell after an export, so the two
// commands share their keys and values.
TEST_F(Listing, SpellsJsonHasTheKeysAndValuesOfShow) {
    const QJsonArray spells = Json({"spells", "--format", "json", "--name", "gloom"}).array();
    ASSERT_EQ(spells.size(), 1);
    ASSERT_EQ(Run({"export", "--name", "gloom", "-o", "g.spel"}).exitCode, 0);
    const QJsonObject shown = Json({"show", dir.filePath("g.spel")}).object();
    EXPECT_EQ(spells[0].toObject(), shown.value("spells").toArray()[0].toObject());
    EXPECT_EQ(spells[0].toObject().value("schools").toArray(),
              QJsonArray({"Abjuration", "Illusion/Phantasm"}));
}

// Text columns are padded to their widest value plus two spaces. "Gloom Ward" is ten characters,
// so the Name column is twelve wide and "Name" is followed by eight spaces; the last column is not
// padded. CSV joins schools with ";" and ends lines with CRLF.
TEST_F(Listing, TextAndCsvFormats) {
    const Outcome text = Run({"spells", "--level", "2"});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.out,
              "Name        Level  Caster       Schools\n"
              "Gloom Ward  2      Aldric Venn  Abjuration, Illusion/Phantasm\n");
    const Outcome csv = Run({"spells", "--format", "csv", "--level", "2"});
    EXPECT_TRUE(csv.out.endsWith(",Aldric Venn,Abjuration;Illusion/Phantasm\r\n"));
}

// diff compares each spell of a file as an import would store it: trimmed,
// the name's letter case counted, the schools in their order.
TEST_F(Listing, DiffSaysWhichSpellsAreNewTheSameOrDifferentAndWhere) {
    // A spell with only name, level, author and schools set; every other field keeps the value a
    // new TW_Spell holds.
    const auto spell = [](const QString& name, const QString& level, const QString& author,
                          const QStringList& schools) {
        auto s = std::make_shared<TW_Spell>();
        s->Set_Spell_Name(name);
        s->Set_Spell_Level(level);
        s->Set_Spell_Author(author);
        s->Set_Spell_Schools_Collection(std::make_shared<QStringList>(schools));
        return s;
    };
    const QString file = dir.filePath("incoming.spel");
    // The file is written with ExchangeWriter directly, not through export. It holds one spell per
    // outcome: blanks at the ends that a trim removes, a name differing only in letter case, two
    // other fields differing, differing schools, and a name the library lacks. The case-only name
    // is still paired with its stored spell but reported as different in name.
    ExchangeWriter::Save(
        file, ExchangeWriter().SpellFile({
                  spell("  Gloom Ward ", "2 ", "Aldric Venn", {"Abjuration", " Illusion/Phantasm"}),
                  spell("Ember Lattice", "10", "Aldric Venn", {"Invocation/Evocation"}),
                  spell("Éclat de Feu", "2", "Maëlle", {"Necromancy"}),
                  spell("Stone Lantern", "1", "MAËLLE CORBIN", {"Abjuration"}),
                  spell("Quiet Step", "1", "Tobiah Quill", {"Illusion/Phantasm"}),
              }));
    // Text lists the spells in file order and ends with a count line.
    const Outcome text = Run({"diff", file});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(text.out),
              "State      Name           Differs in\n"
              "same       Gloom Ward     \n"
              "different  Ember Lattice  name\n"
              "different  Éclat de Feu   level, author\n"
              "different  Stone Lantern  schools\n"
              "new        Quiet Step     \n"
              "1 new, 1 the same, 3 different\n");
    // JSON keeps the same order, so the entry at index 2 is the file's third spell.
    const QJsonArray json = Json({"diff", file, "--format", "json"}).array();
    ASSERT_EQ(json.size(), 5);
    EXPECT_EQ(json[2].toObject(), (QJsonObject{{"name", "Éclat de Feu"},
                                               {"state", "different"},
                                               {"fields", QJsonArray{"level", "author"}}}));
    // CSV joins the differing fields with ";".
    const Outcome csv = Run({"diff", file, "--format", "csv"});
    EXPECT_TRUE(csv.out.startsWith("name,state,fields\r\nGloom Ward,same,\r\n"))
        << csv.out.toStdString();
    EXPECT_TRUE(csv.out.contains("\r\nÉclat de Feu,different,level;author\r\n"))
        << csv.out.toStdString();

    // It changes nothing: a second run finds the same.
    EXPECT_EQ(Run({"diff", file}).out, text.out);
    // A file that does not exist exits 1.
    const Outcome missing = Run({"diff", dir.filePath("none.spel")});
    EXPECT_EQ(missing.exitCode, 1);
}

// Books come in name order ignoring case, so the second stored book is first. per_level has nine
// entries, empty past the values stored. spells is the stored list as it stands, including the
// other letter case and the missing spell.
TEST_F(Listing, SpellbooksJson) {
    const QJsonArray books = Json({"spellbooks", "--format", "json"}).array();
    ASSERT_EQ(books.size(), 2);
    EXPECT_EQ(books[1].toObject(),
              QJsonObject({{"name", "Grimoire"},
                           {"level", "7"},
                           {"race", "Elf"},
                           {"class", "Mage"},
                           {"per_level", QJsonArray({"4", "3", "", "", "", "", "", "", ""})},
                           {"spells", QJsonArray({"Stone Lantern", "gloom ward"})}}));
    EXPECT_EQ(books[0].toObject().value("spells").toArray(),
              QJsonArray({"Gloom Ward", "Forgotten Spell"}));
}

// The book and each of its listed spells are found ignoring case. The file therefore holds the
// library's spelling "Gloom Ward", in the book's order.
TEST_F(Listing, SpellbookExportFindsListedSpellsIgnoringCase) {
    ASSERT_EQ(Run({"export", "--spellbook", "GRIMOIRE", "-o", "g.sbok"}).exitCode, 0);
    EXPECT_EQ(names(QJsonDocument(
                  Json({"show", dir.filePath("g.sbok")}).object().value("spells").toArray())),
              QStringList({"Stone Lantern", "Gloom Ward"}));
}

// Without --skip-missing the export stops, names the missing spell and writes no file. With it,
// the missing spell is reported on stdout, and the file holds the found spell under the book's
// header.
TEST_F(Listing, ASpellbookListingAMissingSpellIsRefusedUnlessSkipped) {
    const Outcome refused = Run({"export", "--spellbook", "Ashen Book", "-o", "a.sbok"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("\"Forgotten Spell\"")) << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("a.sbok")));

    const Outcome skipped =
        Run({"export", "--spellbook", "Ashen Book", "--skip-missing", "-o", "a.sbok"});
    EXPECT_EQ(skipped.exitCode, 0);
    EXPECT_TRUE(skipped.out.contains("Left out \"Forgotten Spell\""));
    const QJsonObject shown = Json({"show", dir.filePath("a.sbok")}).object();
    EXPECT_EQ(names(QJsonDocument(shown.value("spells").toArray())), QStringList({"Gloom Ward"}));
    EXPECT_EQ(shown.value("spellbook").toObject().value("name"), "Ashen Book");
}

// Cards follow the same rule for a stored book. A file given together with a filter, or a page
// size the program does not know, exits 2, the code the Usage cases give for rejected arguments.
TEST_F(Listing, CardsOfAStoredSpellbookOrOfTheFilteredSpells) {
    const Outcome refused = Run({"cards", "--spellbook", "ashen book", "-o", "a.pdf"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("\"Forgotten Spell\"")) << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("a.pdf")));

    const Outcome book =
        Run({"cards", "--spellbook", "ashen book", "--skip-missing", "-o", "a.pdf"});
    EXPECT_EQ(book.exitCode, 0) << book.err.toStdString();
    // The report starts by counting cards, spells and pages.
    EXPECT_TRUE(book.out.startsWith("Wrote 1 cards of 1 spells on 1 page"))
        << book.out.toStdString();
    EXPECT_TRUE(book.out.contains("Left out \"Forgotten Spell\""));

    const Outcome filtered = Run({"cards", "--level", "1", "-o", "l.pdf", "--page", "letter"});
    EXPECT_EQ(filtered.exitCode, 0) << filtered.err.toStdString();
    EXPECT_TRUE(filtered.out.startsWith("Wrote 2 cards of 2 spells")) << filtered.out.toStdString();

    EXPECT_EQ(Run({"cards", "x.spel", "--level", "1", "-o", "l.pdf"}).exitCode, 2);
    EXPECT_EQ(Run({"cards", "--page", "a11", "-o", "l.pdf"}).exitCode, 2);
}

// A range holding the field separator. An existing output file lets the test check that a refused
// export leaves it as it was. A lossy export then writes the file, reports the change on stdout,
// and the file reads back with the second bar replaced.
TEST_F(ReadbackCli, AValueThatWouldNotReadBackIsRefusedOrReplacedWithLossy) {
    StoreSpell({"Gloom Ward", "2", "", "", "", "", "10||20"}, {"Abjuration"});
    QFile old(dir.filePath("out.spel"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("kept");
    old.close();

    const Outcome refused = Run({"export", "-o", "out.spel"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("Spell \"Gloom Ward\", field range"))
        << refused.err.toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "kept");
    old.close();

    const Outcome lossy = Run({"export", "--lossy", "-o", "out.spel"});
    EXPECT_EQ(lossy.exitCode, 0);
    EXPECT_TRUE(lossy.out.contains("Changed Spell \"Gloom Ward\", field range"));
    EXPECT_EQ(
        Json({"show", dir.filePath("out.spel")}).object()["spells"][0].toObject().value("range"),
        QStringLiteral("10|\u00A620"));
}

// --- text search --------------------------------------------------------------

class Searching : public ReadbackCli {
protected:
    void SetUp() override {
        ReadbackCli::SetUp();
        // Name, level, then description; the rest as given.
        StoreSpell({"Cinder Bolt", "3", "", "", "", "V,S", "60 yards", "", "", "", "", "",
                    "A bolt of flame.\r\nThe target takes fire damage; undead take double.",
                    "Aldric Venn"},
                   {"Necromancy"});
        StoreSpell({"Fire Ward", "2", "", "", "", "V", "Touch", "", "", "", "", "",
                    "Wards a creature against fire.", "Maëlle Corbin"},
                   {"Abjuration"});
        // The description ends in an escape sequence, so the text output must show its control
        // character escaped while JSON keeps it raw.
        StoreSpell({"Mending Touch", "1", "", "", "", "S", "Touch", "", "", "", "", "",
                    "Heals the wounds of the living.\r\nIgnites no fire.\x1b[2J", "Maëlle Corbin"},
                   {"Abjuration"});
        // Accented and hyphenated words, for matching that ignores accents and treats a hyphen as
        // a break between words.
        StoreSpell({"Œil des Morts-Vivants", "4", "", "", "", "V", "Self", "", "", "", "", "",
                    "Voit à travers les yeux des morts-vivants, sans dégâts de feu.", "Corbin"},
                   {"Necromancy"});
    }
};

// out and err are compared whole; err defaults to empty.
struct SearchCase {
    friend void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.title; }
    const char* title;
    QStringList args;
    QByteArray out;  // whole
    QString err = {};
};

class Searches : public Searching, public ::testing::WithParamInterface<SearchCase> {};

// Each case exits 0, and stdout and stderr must match whole.
TEST_P(Searches, ListTheRankedMatchesOnStandardOutput) {
    const Outcome r = Run(GetParam().args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out), QString::fromUtf8(GetParam().out));
    EXPECT_EQ(r.err, GetParam().err);
}

// Several words must all match, and a leading "-" drops spells holding that word; "--" ends the
// options so "-undead" reaches the query. A quoted phrase matches across a hyphen, "degats"
// matches the accented word, and a word found in a field other than the description shows that
// field's line. A trailing "*" matches words starting with "heal". --text filters spells the same
// way and joins other filters; an excluded word alone keeps every spell without it.
INSTANTIATE_TEST_SUITE_P(
    ReadbackCli, Searches,
    ::testing::Values(
        // A name that holds the word comes first, then the text that says it
        // in fewer words; control characters are escaped.
        SearchCase{.title = "NameFirstThenTheLineFound",
                   .args = {"search", "fire"},
                   .out = "Fire Ward  level 2  Abjuration\n"
                          "    Wards a creature against [fire].\n"
                          "Mending Touch  level 1  Abjuration\n"
                          "    Ignites no [fire].\\x1b[2J\n"
                          "Cinder Bolt  level 3  Necromancy\n"
                          "    The target takes [fire] damage; undead take double.\n"},
        SearchCase{.title = "WordsOfSeveralArgumentsAndAnExclusion",
                   .args = {"search", "fire", "no", "--", "-undead"},
                   .out = "Mending Touch  level 1  Abjuration\n"
                          "    Ignites [no] [fire].\\x1b[2J\n"},
        SearchCase{.title = "PhraseAndAccentsAndAnotherField",
                   .args = {"search", "\"morts vivants\"", "degats"},
                   .out = "Œil des Morts-Vivants  level 4  Necromancy\n"
                          "    Voit à travers les yeux des [morts]-[vivants], sans [dégâts] de "
                          "feu.\n"},
        SearchCase{.title = "OnlyAnotherFieldHoldsTheWord",
                   .args = {"search", "touch", "--level", "2"},
                   .out = "Fire Ward  level 2  Abjuration\n"
                          "    [Touch]\n"},
        SearchCase{.title = "CsvPlain",
                   .args = {"search", "heal*", "--format", "csv"},
                   .out = "name,level,schools,field,line\r\n"
                          "Mending Touch,1,Abjuration,description,Heals the wounds of the "
                          "living.\r\n"},
        SearchCase{.title = "SpellsTextWithOtherFilters",
                   .args = {"spells", "--text", "fire", "--school", "necromancy"},
                   .out = "Name         Level  Caster       Schools\n"
                          "Cinder Bolt  3      Aldric Venn  Necromancy\n"},
        SearchCase{.title = "SpellsTextExcludedAlone",
                   .args = {"spells", "--text=-fire", "--format", "csv"},
                   .out = "name,level,frequency,book_number,page_number,components,range,"
                          "duration,area_of_effect,casting_time,casting_time_type,saving_throw,"
                          "description,author,schools\r\n"
                          "Œil des Morts-Vivants,4,,,,V,Self,,,,,,\"Voit à travers les yeux des "
                          "morts-vivants, sans dégâts de feu.\",Corbin,Necromancy\r\n"},
        SearchCase{.title = "NoMatch",
                   .args = {"spells", "--text", "lightning", "--format", "json"},
                   .out = "[\n]\n",
                   .err = "No spells match.\n"}),
    [](const auto& param) { return std::string(param.param.title); });

// JSON gives the matched line unmarked and unescaped, control character included, together with
// the field it came from.
TEST_F(Searching, SearchJsonGivesTheLineFoundPlain) {
    const QJsonArray found = Json({"search", "ignites", "--format", "json"}).array();
    ASSERT_EQ(found.size(), 1);
    const QJsonObject spell = found[0].toObject();
    EXPECT_EQ(spell.value("name").toString(), "Mending Touch");
    EXPECT_EQ(spell.value("schools").toArray(), QJsonArray{"Abjuration"});
    EXPECT_EQ(spell.value("field").toString(), "description");
    EXPECT_EQ(spell.value("line").toString(), "Ignites no fire.\x1b[2J");
}

struct UsageCase {
    friend void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.title; }
    const char* title;
    QStringList args;
    int exitCode;
};

class Usage : public ReadbackCli, public ::testing::WithParamInterface<UsageCase> {};

// Cases expecting exit 1 point at a library file that does not exist in the temporary directory;
// the rest use the fixture's library. Every case must write something to stderr.
TEST_P(Usage, ExitCodes) {
    const Outcome r =
        Run(GetParam().args, GetParam().exitCode == 1 ? dir.filePath("none.mdb") : QString());
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err.toStdString();
    EXPECT_FALSE(r.err.isEmpty());
}

// Exit 2 for argument combinations the program rejects, such as a spellbook together with filters
// or --lossy outside export. Exit 1 for a library that does not exist.
INSTANTIATE_TEST_SUITE_P(
    ReadbackCli, Usage,
    ::testing::Values(
        UsageCase{.title = "ExportWithoutOutput", .args = {"export"}, .exitCode = 2},
        UsageCase{
            .title = "SpellsToAnotherExtension", .args = {"export", "-o", "x.txt"}, .exitCode = 2},
        UsageCase{.title = "SpellbookToSpellFile",
                  .args = {"export", "--spellbook", "B", "-o", "x.spel"},
                  .exitCode = 2},
        UsageCase{.title = "SpellbookWithFilters",
                  .args = {"export", "--spellbook", "B", "--level", "1", "-o", "x.sbok"},
                  .exitCode = 2},
        UsageCase{.title = "LossyBelongsToExport", .args = {"spells", "--lossy"}, .exitCode = 2},
        UsageCase{
            .title = "UnknownFormat", .args = {"spellbooks", "--format", "csv"}, .exitCode = 2},
        UsageCase{.title = "NoLibrary", .args = {"spells"}, .exitCode = 1},
        UsageCase{.title = "SpellsOfASpellbookWithFilters",
                  .args = {"spells", "--spellbook", "B", "--name", "x"},
                  .exitCode = 2},
        UsageCase{.title = "SpellNeedsAName", .args = {"spell"}, .exitCode = 2},
        UsageCase{.title = "SearchNeedsAQuery", .args = {"search"}, .exitCode = 2},
        UsageCase{.title = "QueryWithoutAWord", .args = {"search", "**", "-"}, .exitCode = 2},
        UsageCase{.title = "TextWithoutAWord", .args = {"spells", "--text", ""}, .exitCode = 2},
        UsageCase{.title = "TextOfASpellbook",
                  .args = {"spells", "--spellbook", "B", "--text", "x"},
                  .exitCode = 2},
        UsageCase{.title = "NoSuchSpellbook",
                  .args = {"export", "--spellbook", "Nobody", "-o", "x.sbok"},
                  .exitCode = 1}),
    [](const auto& param) { return std::string(param.param.title); });

// Lists a binary's dynamic section with readelf, whose output names the shared libraries the
// binary needs; readelf must be on the path. Each binary checked must give exit code 0.
QByteArray Needed(const QString& binary) {
    QProcess p;
    p.start("readelf", {"--dynamic", binary});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << binary.toStdString();
    return p.readAllStandardOutput();
}

// The command-line binary must link Qt Core without Qt Gui or Print Support. The cards module must
// link Qt Gui but neither Print Support nor Widgets. Each check is a substring search of readelf's
// output.
TEST(ReadbackProgram, OnlyTheCardsModuleNeedsQtGui) {
    const QByteArray needed = Needed(QStringLiteral(TW_BIN_DIR "/tw-library"));
    EXPECT_TRUE(needed.contains("libQt6Core")) << needed.toStdString();
    EXPECT_FALSE(needed.contains("libQt6Gui")) << needed.toStdString();
    EXPECT_FALSE(needed.contains("libQt6PrintSupport")) << needed.toStdString();
    // The module draws with Qt Gui; a printer is reached through lp, not Qt.
    const QByteArray module = Needed(QStringLiteral(TW_CARDS_MODULE_FILE));
    EXPECT_TRUE(module.contains("libQt6Gui")) << module.toStdString();
    EXPECT_FALSE(module.contains("libQt6PrintSupport")) << module.toStdString();
    EXPECT_FALSE(module.contains("libQt6Widgets")) << module.toStdString();
}

// --- the property, over generated libraries -----------------------------------

// Texts drawn from every character of the code page, with blanks at the ends
// and empty values, avoiding only what the writer rightly refuses.
class Generator {
public:
    // Builds the code page text by decoding each byte value on its own, skipping CR and LF, which
    // would end a record line. Every later draw follows from the seed, so a failing seed repeats
    // exactly.
    explicit Generator(unsigned seed) : m_rng(seed) {
        for (int b = 0; b < 256; ++b) {
            if (b == '\r' || b == '\n') continue;
            const char byte = static_cast<char>(b);
            m_codePage += Windows1252::Decode(&byte, 1);
        }
    }
    const QString& codePage() const { return m_codePage; }

    // A uniform draw from 0 to below - 1; below must be at least 1.
    int number(int below) { return std::uniform_int_distribution<int>(0, below - 1)(m_rng); }

    enum class Kind { Plain, Description, School };
    // spaceEnds: may start or end with a space (what an import trims away).
    QString text(Kind kind, bool lastOfList, bool spaceEnds) {
        if (number(6) == 0) return QString();
        QString t;
        const int length = 1 + number(24);
        const char16_t doubled = kind == Kind::School ? u'~' : kind == Kind::Description ? u'^' : 0;
        for (int i = 0; i < length; ++i) {
            if (kind == Kind::Description && number(8) == 0) {
                if (!t.endsWith(u'^')) t += QStringLiteral("\r\n");
                continue;
            }
            const QChar c = m_codePage[number(static_cast<int>(m_codePage.size()))];
            if (!t.isEmpty() &&
                ((c == u'|' && t.endsWith(u'|')) || (doubled && c == doubled && t.endsWith(c) &&
                                                     !t.endsWith(QStringLiteral("\r\n"))))) {
                continue;
            }
            t += c;
        }
        // Blanks the import keeps: tabs and no-break spaces at either end.
        if (number(4) == 0) t.prepend(number(2) ? u'\t' : u'\u00A0');
        if (number(4) == 0) t.append(number(2) ? u'\t' : u'\u00A0');
        // A value followed by another on its line must not end in a bar or, for a school, a tilde,
        // since that would join the separator; an "x" is appended instead.
        if (!lastOfList && (t.endsWith(u'|') || (doubled == u'~' && t.endsWith(u'~')))) t += u'x';
        // Without spaceEnds, a leading or trailing space is turned into "_". Only the first or
        // last character is replaced, which is enough for the value to stop starting or ending
        // with a space. With spaceEnds, one value in three gets a space at each end.
        if (!spaceEnds) {
            while (t.startsWith(u' ')) t[0] = u'_';
            while (t.endsWith(u' ')) t[t.size() - 1] = u'_';
        } else if (number(3) == 0) {
            t = u' ' + t + u' ';
        }
        return t;
    }

private:
    // Seeded once, and every draw comes from it in call order, so the same seed gives the same
    // library.
    std::mt19937 m_rng;
    QString m_codePage;
};

// Parallel lists: schools[i] belongs to spells[i], and lists[b] to headers[b].
struct Generated {
    std::vector<Row> spells;
    std::vector<QStringList> schools;  // of each spell
    std::vector<Row> headers;
    std::vector<QStringList> lists;
};

// Builds 1 to 30 spells and 0 to 3 spellbooks, with spaces at the ends only when the library is
// not to be imported. Names are made distinct by a numbered suffix, and the unit comes from a
// fixed list that includes empty. Each list names 0 to 5 generated spells chosen by draw, so a
// name may be listed twice.
Generated generate(Generator& g, bool importable) {
    using Kind = Generator::Kind;
    const QStringList units = {"",         "Segment(s)", "Round(s)", "Turn(s)",
                               "Hours(s)", "Day(s)",     "Special"};
    Generated lib;
    const int spellCount = 1 + g.number(30);
    for (int n = 0; n < spellCount; ++n) {
        Row spell;
        for (int column = 0; column < SpellColumns.size(); ++column) {
            // Column 12 is the description, the only text field allowed line breaks.
            const Kind kind = column == 12 ? Kind::Description : Kind::Plain;
            spell.append(g.text(kind, false, !importable));
        }
        // Unique under the library's comparison whatever the text.
        spell[0] = g.text(Kind::Plain, false, false) + QStringLiteral("#%1").arg(n);
        // The unit is drawn from a fixed list, with empty as one choice.
        spell[10] = units[g.number(static_cast<int>(units.size()))];
        if (n == 0) {
            // The first spell holds every character: the name keeps the whole code page with a
            // suffix, the description has it on two lines, and the schools put an empty one
            // between two copies.
            spell[0] = g.codePage() + QStringLiteral(" #0");
            spell[12] = g.codePage() + QStringLiteral("\r\n") + g.codePage();
            spell[13] = g.codePage();
        }
        QStringList schools;
        const int schoolCount = g.number(8);
        for (int s = 0; s < schoolCount; ++s)
            schools.append(g.text(Kind::School, s + 1 == schoolCount, false));
        // A lone empty school would read back as no schools, as the OneEmptySchool refusal shows,
        // so it is replaced with a name.
        if (schools.size() == 1 && schools[0].isEmpty()) schools[0] = QStringLiteral("Sun");
        if (n == 0) schools = {g.codePage(), QString(), g.codePage()};
        lib.spells.push_back(spell);
        lib.schools.push_back(schools);
    }
    const int bookCount = g.number(4);
    for (int b = 0; b < bookCount; ++b) {
        Row header;
        for (int column = 0; column < HeaderColumns.size(); ++column)
            header.append(g.text(Kind::Plain, column + 1 == HeaderColumns.size(), !importable));
        // Book names get a numbered suffix, as spell names do, so each export by name picks one
        // book.
        header[0] = g.text(Kind::Plain, false, false) + QStringLiteral("book%1").arg(b);
        QStringList list;
        const int listed = g.number(6);
        for (int i = 0; i < listed; ++i)
            list.append(lib.spells[static_cast<std::size_t>(g.number(spellCount))][0]);
        lib.headers.push_back(header);
        lib.lists.push_back(list);
    }
    return lib;
}

// Shapes a stored row the way show prints a spell: one key per column, by index through SpellKeys,
// plus the schools array.
QJsonObject spellObject(const Row& spell, const QStringList& schools) {
    QJsonObject object;
    for (int i = 0; i < SpellKeys.size(); ++i) object.insert(SpellKeys[i], spell[i]);
    object.insert("schools", QJsonArray::fromStringList(schools));
    return object;
}

// The library's spells with their schools in export order, straight from its tables.
QJsonArray storedSpells(DbConnection& c) {
    QJsonArray array;
    // Ordered by name under the library's TW_NOCASE collation, then by rowid, so the array lines
    // up with the order the export is expected to give.
    const auto spells = c.Prepare("Select " + SpellColumns.join(u',') +
                                  " from Spells Order by Name Collate TW_NOCASE, rowid");
    while (spells->Step()) {
        Row spell;
        for (int i = 0; i < SpellColumns.size(); ++i) spell.append(spells->ColumnText(i));
        // The spell's schools in rowid order, which is the order StoreSpell inserted them; the
        // statement is prepared anew for each spell.
        const auto schools = c.Prepare(
            "Select Sphere from SpellandSphere where Name = ?1 Collate TW_NOCASE Order by rowid");
        schools->Bind(1, spell[0]);
        QStringList list;
        while (schools->Step()) list.append(schools->ColumnText(0));
        array.append(spellObject(spell, list));
    }
    return array;
}

// Field by field, so that a difference names its spell and key.
void expectSpells(const QJsonArray& actual, const QJsonArray& expected) {
    // A size mismatch ends the comparison, since the spells could not be paired by index.
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        const QJsonObject a = actual[i].toObject();
        const QJsonObject e = expected[i].toObject();
        for (const QString& key : e.keys()) {
            // Each value is wrapped in an array and serialized compactly, so a failure prints both
            // values as JSON text along with the spell's index and key.
            EXPECT_EQ(QJsonDocument(QJsonArray{a.value(key)}).toJson(QJsonDocument::Compact),
                      QJsonDocument(QJsonArray{e.value(key)}).toJson(QJsonDocument::Compact))
                << "spell " << i << ", " << key.toStdString();
        }
        // After the values, checks that neither object has a key the other lacks.
        EXPECT_EQ(a.keys(), e.keys());
    }
}

class GeneratedLibraries : public ReadbackCli, public ::testing::WithParamInterface<unsigned> {};

// Each seed runs twice. The first library has spaces at the ends, which must survive export and
// show. The second is importable and must also survive an import into a new library. The seed is
// GetParam() * 2 + importable, so parameter 3 uses seeds 6 and 7, and no two runs share a seed.
TEST_P(GeneratedLibraries, ExportThenShowGivesStoredValuesAndImportReproducesThem) {
    for (const bool importable : {false, true}) {
        SCOPED_TRACE(importable ? "importable" : "with spaces at the ends");
        Generator g(GetParam() * 2 + importable);
        const Generated lib = generate(g, importable);
        // The tables are emptied first, since the second pass reuses the fixture's library.
        db->Exec(
            "DELETE FROM Spells; DELETE FROM SpellandSphere; DELETE FROM SpellCasters;"
            " DELETE FROM Spellbook;");
        for (std::size_t i = 0; i < lib.spells.size(); ++i)
            StoreSpell(lib.spells[i], lib.schools[i]);
        for (std::size_t i = 0; i < lib.headers.size(); ++i)
            StoreSpellbook(lib.headers[i], lib.lists[i]);

        // Read straight from the tables, without the program, and used as the expected value
        // throughout.
        const QJsonArray stored = storedSpells(*db);
        ASSERT_EQ(Run({"export", "-o", "all.spel"}).exitCode, 0);
        // Export then show must give the stored values exactly, blanks and all.
        EXPECT_EQ(Json({"show", dir.filePath("all.spel")}).object().value("spells").toArray(),
                  stored);

        QStringList books;
        for (std::size_t b = 0; b < lib.headers.size(); ++b) {
            const QString file = dir.filePath(QStringLiteral("book%1.sbok").arg(b));
            const Outcome exported = Run({"export", "--spellbook", lib.headers[b][0], "-o", file});
            ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
            const QJsonObject shown = Json({"show", file}).object();
            const QJsonObject header = shown.value("spellbook").toObject();
            // Rebuilds the header in HeaderColumns order, name, level, race and class, then the
            // nine per-level values, to compare it with the generated row.
            QStringList values = {header["name"].toString(), header["level"].toString(),
                                  header["race"].toString(), header["class"].toString()};
            for (const QJsonValue& v : header["per_level"].toArray()) values.append(v.toString());
            EXPECT_EQ(values, lib.headers[b]);
            QJsonArray listed;
            // Expected spells in the book's order, each looked up by exact name among the stored
            // spells; a name listed twice appears twice.
            for (const QString& name : lib.lists[b]) {
                for (const QJsonValue& spell : stored) {
                    if (spell.toObject()["name"] == name) listed.append(spell);
                }
            }
            expectSpells(shown.value("spells").toArray(), listed);
            books.append(file);
        }
        // The first pass stops here, because its blanks at the ends are what an import trims away.
        if (!importable) continue;

        const QString copy = dir.filePath("copy.mdb");
        // Ensures create starts from no file at that path.
        QFile::remove(copy);
        // create and import run against the copy with the same password from the environment,
        // which Open below also uses.
        ASSERT_EQ(Run({"create"}, copy).exitCode, 0);
        // The spell file and every book file go into one import.
        const Outcome imported = Run(QStringList{"import", dir.filePath("all.spel")} + books, copy);
        ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
        auto again = LibraryFile::Open({copy, settings.password});
        // The imported spells must equal the stored originals, and the book headers and lists must
        // match row for row in the same order.
        expectSpells(storedSpells(*again), stored);
        const QString books_sql = "Select " + HeaderColumns.join(u',') +
                                  " from SpellCasters Order by Spellbook Collate TW_NOCASE";
        EXPECT_EQ(Query(*again, books_sql), Query(*db, books_sql));
        const QString lists_sql =
            "Select Caster, SpellName from Spellbook Order by Caster Collate TW_NOCASE, rowid";
        EXPECT_EQ(Query(*again, lists_sql), Query(*db, lists_sql));
    }
}

// Parameters 1 to 4; the end of Range is excluded.
INSTANTIATE_TEST_SUITE_P(ReadbackCli, GeneratedLibraries, ::testing::Range(1u, 5u));

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The read-back filters applied by the engine: on both engines they take
// exactly the spells the program's own comparison took from a whole read,
// and over a network a filter moves a small part of the library.
#include "LatencyLink.h"
#include "LibraryFixture.h"
#include "library/LibraryReader.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct StoredRow {
    QString name;
    QString level;
    QString author;
    QStringList schools;
    QString schoolRowName;  // the Name of its school rows, when not its own
};

// Names that a LIKE pattern or a fold of A to Z alone gets wrong, each beside
// a decoy that a careless condition would take too.
const std::vector<StoredRow> Stored = {
    {QString("\u212Aeen Sight"), "1", "Ordo", {"Divination"}, {}},  // Kelvin sign
    {QString("\u017Ftar Lance"), "3", "Ordo", {"Evocation"}, {}},   // long s
    {QString("Éclat de Feu"),
     "2",
     QString("Maëlle Corbin"),
     {QString("Évocation")},
     QString("éCLAT DE FEU")},
    {"100% Ward", "2", "Ordo", {}, {}},
    {"1000 Ward", " 2", "Ordo", {}, {}},
    {"Snake_Eye", "4", "Ordo", {"Divination", "Abjuration"}, {}},
    {"SnakeXEye", "4", "Ordo", {"Divination"}, {}},
    {"Path\\Ward", "5", QString("MAËLLE CORBIN"), {}, {}},
    {"Path!Ward", "5", "Ordo", {}, {}},
    {"  Blank Spaced  ", "6", "Ordo", {}, {}},
    {"Blank Other", "6", "Ordo", {}, {}},
    {QString("Σοφία"), "7", "Ordo", {}, {}},
    {"Stone Lantern", "1", QString("\u212Aarl"), {"Abjuration"}, {}},
    {QString("Œil du Mage"), "8", QString("Zoë"), {}, {}},
    {QString("Chai\u0302ne d'E\u0301clairs"), "8", "Ordo", {}, {}},  // accents apart
};

struct FilterCase {
    friend void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.title; }
    const char* title;
    QStringList options;  // as given to tw-library
    QStringList names;    // in output order
};

// The filter the options make, as the command line makes it.
SpellFilter FilterOf(const QStringList& options) {
    SpellFilter filter;
    for (qsizetype i = 0; i + 1 < options.size(); i += 2) {
        const QString& value = options[i + 1];
        if (options[i] == u"--name") filter.name = value;
        if (options[i] == u"--caster") filter.caster = value;
        if (options[i] == u"--level") filter.level = value;
        if (options[i] == u"--school") filter.schools.append(value);
    }
    return filter;
}

const FilterCase FilterCases[] = {
    {.title = "KelvinSignIsAK",
     .options = {"--name", "KEEN"},
     .names = {QString("\u212Aeen Sight")}},
    {.title = "LongSIsAnS", .options = {"--name", "STAR"}, .names = {QString("\u017Ftar Lance")}},
    {.title = "CaseBeyondAscii",
     .options = {"--name", QString("éCLAT")},
     .names = {QString("Éclat de Feu")}},
    {.title = "PercentIsItself", .options = {"--name", "0%"}, .names = {"100% Ward"}},
    {.title = "UnderscoreIsItself", .options = {"--name", "e_e"}, .names = {"Snake_Eye"}},
    {.title = "BackslashIsItself", .options = {"--name", "h\\w"}, .names = {"Path\\Ward"}},
    {.title = "ExclamationIsItself", .options = {"--name", "H!w"}, .names = {"Path!Ward"}},
    {.title = "BlanksBefore", .options = {"--name", "  blank"}, .names = {"  Blank Spaced  "}},
    {.title = "BlanksAfter", .options = {"--name", "SPACED  "}, .names = {"  Blank Spaced  "}},
    {.title = "PartOfAName", .options = {"--name", "ntern"}, .names = {"Stone Lantern"}},
    {.title = "NothingButLettersBeyondAscii",
     .options = {"--name", QString("ΣΟΦΊΑ")},
     .names = {QString("Σοφία")}},
    {.title = "NoSuchPart", .options = {"--name", "Wardx"}, .names = {}},
    {.title = "AccentsIgnored",
     .options = {"--name", "ECLA"},
     .names = {QString("Chai\u0302ne d'E\u0301clairs"), QString("Éclat de Feu")}},
    {.title = "AccentsIgnoredInThePartToo",
     .options = {"--name", QString("chaîne")},
     .names = {QString("Chai\u0302ne d'E\u0301clairs")}},
    {.title = "LigatureWrittenOut",
     .options = {"--name", "OEIL"},
     .names = {QString("Œil du Mage")}},
    {.title = "CasterWithoutAccents",
     .options = {"--caster", "maelle"},
     .names = {"Path\\Ward", QString("Éclat de Feu")}},
    {.title = "CasterDiaeresisIgnored",
     .options = {"--caster", "zoe"},
     .names = {QString("Œil du Mage")}},
    {.title = "CasterBeyondAscii",
     .options = {"--caster", QString("maëlle")},
     .names = {"Path\\Ward", QString("Éclat de Feu")}},
    {.title = "CasterKelvinSign", .options = {"--caster", "KARL"}, .names = {"Stone Lantern"}},
    {.title = "LevelExactly",
     .options = {"--level", QString("2")},
     .names = {"100% Ward", QString("Éclat de Feu")}},
    {.title = "EmptyLevel", .options = {"--level", QString("")}, .names = {}},
    {.title = "SchoolRowsOfANameInOtherCase",
     .options = {"--school", QString("éVOCATION")},
     .names = {QString("Éclat de Feu")}},
    {.title = "AnyOfTheSchools",
     .options = {"--school", "evocation", "--school", "ABJURATION"},
     .names = {"Snake_Eye", "Stone Lantern", QString("\u017Ftar Lance")}},
    {.title = "FiltersTogether",
     .options = {"--name", "EYE", "--school", "divination", "--level", QString("4")},
     .names = {"Snake_Eye", "SnakeXEye"}},
};

// A spell as the listing shows it, schools included.
QString Shown(const TW_Spell& spell) {
    const TW_List schools = spell.Fetch_Spell_Schools_Collection();
    return QStringList{spell.Fetch_Spell_Name(), spell.Fetch_Spell_Level(),
                       spell.Fetch_Spell_Author(),
                       schools ? schools->join(u';') : QStringLiteral("-")}
        .join(u'|');
}

QStringList Shown(const TW_SpellCollection& spells) {
    QStringList shown;
    for (const TW_SpellRef& spell : spells) shown.append(Shown(*spell));
    return shown;
}

QStringList Names(const TW_SpellCollection& spells) {
    QStringList names;
    for (const TW_SpellRef& spell : spells) names.append(spell->Fetch_Spell_Name());
    return names;
}

class TrickyLibrary : public LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        if (IsSkipped()) return;
        for (const StoredRow& row : Stored) {
            Exec(QStringLiteral(
                     "INSERT INTO \"Spells\" (\"Name\", \"Lvl\", \"Author\") VALUES (?1, ?2, ?3)"),
                 {row.name, row.level, row.author});
            for (const QString& school : row.schools) {
                Exec(QStringLiteral(
                         "INSERT INTO \"SpellandSphere\" (\"Name\", \"Sphere\") VALUES (?1, ?2)"),
                     {row.schoolRowName.isEmpty() ? row.name : row.schoolRowName, school});
            }
        }
    }
};

class EngineFilters : public TrickyLibrary,
                      public ::testing::WithParamInterface<std::tuple<FilterCase, Engine>> {
protected:
    Engine LibraryEngine() const override { return std::get<1>(GetParam()); }
};

// A reader that has read the whole library filters it in the program, as every
// read did before the engines took the filters.
TEST_P(EngineFilters, TakeWhatTheProgramsComparisonTakesFromAWholeRead) {
    const FilterCase& c = std::get<0>(GetParam());
    LibraryReader whole(Settings());
    ASSERT_EQ(whole.Spells().size(), Stored.size());
    const TW_SpellCollection expected = whole.Spells(FilterOf(c.options));

    LibraryReader filtered(Settings());
    const TW_SpellCollection found = filtered.Spells(FilterOf(c.options));
    EXPECT_EQ(Names(found), c.names);
    EXPECT_EQ(Shown(found), Shown(expected));
}

INSTANTIATE_TEST_SUITE_P(ReadBack, EngineFilters,
                         ::testing::Combine(::testing::ValuesIn(FilterCases),
                                            ::testing::ValuesIn(Engines)),
                         [](const auto& p) {
                             return std::string(std::get<0>(p.param).title) + "_" +
                                    EngineName(std::get<1>(p.param));
                         });

class EngineLookups : public TrickyLibrary, public ::testing::WithParamInterface<Engine> {
protected:
    Engine LibraryEngine() const override { return GetParam(); }
};

// A spellbook's spells and the spellbook itself are looked up by their exact
// names, letter case ignored; of two books of one name the first stored wins.
TEST_P(EngineLookups, NamesOfASpellbookFindWhatAWholeReadFinds) {
    for (const auto& [book, spells] :
         {std::pair{QString("Grimoire É"), QStringList{"Path\\Ward"}},
          std::pair{QString("GRIMOIRE é"), QStringList{"1000 Ward"}}}) {
        Exec(
            QStringLiteral("INSERT INTO \"SpellCasters\" (\"Spellbook\", \"Lvl\") VALUES (?1, ?2)"),
            {book, "7"});
        for (const QString& spell : spells) {
            Exec(QStringLiteral(
                     "INSERT INTO \"Spellbook\" (\"Caster\", \"SpellName\") VALUES (?1, ?2)"),
                 {book, spell});
        }
    }
    const QStringList names = {
        QString("ÉCLAT DE FEU"), "keen sight", "path\\ward", "100% WARD", "1000_ward", "Missing"};

    LibraryReader whole(Settings());
    whole.Spells();
    QStringList wholeMissing;
    const TW_SpellCollection expected = whole.SpellsNamed(names, wholeMissing);

    LibraryReader reader(Settings());
    QStringList missing;
    const TW_SpellCollection found = reader.SpellsNamed(names, missing);
    EXPECT_EQ(Names(found), QStringList({QString("Éclat de Feu"), "Path\\Ward", "100% Ward"}));
    EXPECT_EQ(missing, QStringList({"keen sight", "1000_ward", "Missing"}));
    EXPECT_EQ(Shown(found), Shown(expected));
    EXPECT_EQ(missing, wholeMissing);

    // Books of equal names share the list rows of that name.
    const std::optional<StoredSpellbook> book = reader.Spellbook(QString("grimoire é"));
    ASSERT_TRUE(book);
    EXPECT_EQ(book->header.first(), QString("Grimoire É"));
    EXPECT_EQ(book->spells, QStringList({"Path\\Ward", "1000 Ward"}));
    const std::vector<StoredSpellbook> books = whole.Spellbooks();
    ASSERT_EQ(books.size(), 2u);
    EXPECT_EQ(book->header, books[0].header);
    EXPECT_EQ(book->spells, books[0].spells);
    EXPECT_FALSE(reader.Spellbook("Grimoire"));
}

INSTANTIATE_TEST_SUITE_P(ReadBack, EngineLookups, ::testing::ValuesIn(Engines),
                         [](const auto& p) { return EngineName(p.param); });

class FilterOverANetwork : public LibraryFixture {
protected:
    Engine LibraryEngine() const override { return Engine::Server; }
};

// Counted in bytes at the proxy, not in time: the filtered read moves the one
// spell it takes, the whole read every spell. As CSV, whose rows hold the
// descriptions (a table shows none, and reads none).
TEST_F(FilterOverANetwork, MovesFarFewerBytesThanTheWholeRead) {
    const QString description(400, u'x');
    for (int i = 0; i < 300; ++i) {
        Exec(QStringLiteral("INSERT INTO \"Spells\" (\"Name\", \"Lvl\", \"Description\") VALUES "
                            "(?1, '1', ?2)"),
             {QStringLiteral("Filtered Spell %1").arg(i, 3, 10, QLatin1Char('0')), description});
        Exec(QStringLiteral(
                 "INSERT INTO \"SpellandSphere\" (\"Name\", \"Sphere\") VALUES (?1, 'Abjuration')"),
             {QStringLiteral("Filtered Spell %1").arg(i, 3, 10, QLatin1Char('0'))});
    }
    const std::optional<TestServer> server = TestServer::Find();
    ASSERT_TRUE(server);
    // The link finds its proxy beside the program.
    int argc = 1;
    char program[] = TW_BIN_DIR "/test_server_filters";
    char* argv[] = {program, nullptr};
    const QCoreApplication application(argc, argv);
    const LatencyLink link(server->Value("TW_TEST_PG_PORT").toInt(), 0);
    long long connections = 0;
    const auto bytesOf = [&](const QStringList& args) {
        const LatencyLink::Stats before = link.Settled(connections);
        QProcess p;
        p.start(QStringLiteral(TW_BIN_DIR "/tw-library"),
                QStringList{"--library", link.Uri(Settings().path), "spells", "--format", "csv"} +
                    args);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const int lines = int(p.readAllStandardOutput().count('\n'));
        EXPECT_EQ(lines, args.isEmpty() ? 301 : 2);
        const LatencyLink::Stats after = link.Settled(before.connections + 1);
        connections = after.connections;
        return after.bytesToClient - before.bytesToClient;
    };
    const long long whole = bytesOf({});
    const long long filtered = bytesOf({"--name", "spell 150"});
    EXPECT_GT(whole, 300 * 400);
    EXPECT_LT(filtered * 10, whole) << filtered << " bytes filtered, " << whole << " whole";
}

}  // namespace

// A read through the link: what the server sent, in how many round trips.
struct Moved {
    long long trips = 0;
    long long bytes = 0;
    QByteArray out;
};

// Counted at the proxy: a filter takes the same few round trips whether it
// matches one spell or a thousand, and moves the spells it takes rather than
// the library; a listing, which shows no description, moves none.
TEST_F(FilterOverANetwork, TakesFewRoundTripsAndMovesOnlyWhatItMatches) {
    constexpr int Stored = 5000;
    constexpr int Taken = 1000;  // every fifth spell is of the school
    constexpr int DescriptionBytes = 400;
    Exec(QStringLiteral("INSERT INTO \"Spells\" (\"Name\", \"Lvl\", \"Description\") SELECT "
                        "'Spell ' || g, '1', repeat('x', %1) FROM generate_series(1, %2) g")
             .arg(DescriptionBytes)
             .arg(Stored));
    Exec(QStringLiteral("INSERT INTO \"SpellandSphere\" (\"Name\", \"Sphere\") SELECT 'Spell ' || "
                        "g, CASE WHEN g % 5 = 0 THEN 'Alteration' ELSE 'Abjuration' END FROM "
                        "generate_series(1, %1) g")
             .arg(Stored));
    const std::optional<TestServer> server = TestServer::Find();
    ASSERT_TRUE(server);
    int argc = 1;
    char program[] = TW_BIN_DIR "/test_server_filters";
    char* argv[] = {program, nullptr};
    const QCoreApplication application(argc, argv);
    const LatencyLink link(server->Value("TW_TEST_PG_PORT").toInt(), 0);
    long long connections = 0;
    const auto read = [&](const QStringList& args) {
        const LatencyLink::Stats before = link.Settled(connections);
        QProcess p;
        p.start(QStringLiteral(TW_BIN_DIR "/tw-library"),
                QStringList{"--library", link.Uri(Settings().path), "spells"} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const LatencyLink::Stats after = link.Settled(before.connections + 1);
        connections = after.connections;
        return Moved{after.roundTrips - before.roundTrips,
                     after.bytesToClient - before.bytesToClient, p.readAllStandardOutput()};
    };
    const Moved one = read({"--name", "spell 2500"});
    const Moved school = read({"--school", "alteration"});
    const Moved described = read({"--school", "Alteration", "--format", "json"});
    EXPECT_EQ(one.out.count('\n'), 2);
    EXPECT_EQ(school.out.count('\n'), Taken + 1);
    EXPECT_EQ(described.out.count(QByteArray(DescriptionBytes, 'x')), Taken);

    // Connecting and opening the library, then one statement; a school filter
    // reads the library's school list as well.
    EXPECT_LE(one.trips, 9);
    EXPECT_EQ(school.trips, one.trips + 1);
    // The spell rows taken (a name of about ten bytes, a level, a description)
    // and their school rows.
    const long long takenBytes = Taken * (10 + 1 + DescriptionBytes) + Taken * (10 + 10);
    EXPECT_LE(described.bytes, 2 * takenBytes) << described.bytes << " bytes moved";
    EXPECT_LT(school.bytes, Taken * DescriptionBytes) << school.bytes << " bytes moved";
}

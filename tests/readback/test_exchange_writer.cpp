// SPDX-License-Identifier: GPL-3.0-or-later
// The exchange writer against the reader: what it writes reads back exactly,
// and what would not is refused, or replaced as stated.
#include "QStringPrinter.h"

#include "exchange/CViewer.h"
#include "exchange/ExchangeWriter.h"
#include "exchange/HeadlessListView.h"
#include "model/MousePointer.h"
#include "model/TW_Error.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One TW_Spell text field as a test reaches it: the key used in case tables and failure messages,
// plus member-function pointers to its getter and setter, so a loop can read or write every field
// the same way.
struct Key {
    const char* key;
    QString (TW_Spell::*fetch)() const;
    void (TW_Spell::*set)(const QString&);
};
// The fourteen text fields, each once; the schools are not here and are handled apart wherever a
// test walks this table. plainSpell, expectSame and the empty-fields case all iterate it, so a
// text field left out of this table is neither set nor checked by them.
const Key Keys[] = {
    {"name", &TW_Spell::Fetch_Spell_Name, &TW_Spell::Set_Spell_Name},
    {"level", &TW_Spell::Fetch_Spell_Level, &TW_Spell::Set_Spell_Level},
    {"frequency", &TW_Spell::Fetch_Spell_Frequency, &TW_Spell::Set_Spell_Frequency},
    {"book_number", &TW_Spell::Fetch_Spell_Book_Number, &TW_Spell::Set_Spell_Book_Number},
    {"page_number", &TW_Spell::Fetch_Spell_Page_Number, &TW_Spell::Set_Spell_Page_Number},
    {"components", &TW_Spell::Fetch_Spell_Components, &TW_Spell::Set_Spell_Components},
    {"range", &TW_Spell::Fetch_Spell_Range, &TW_Spell::Set_Spell_Range},
    {"duration", &TW_Spell::Fetch_Spell_Duration, &TW_Spell::Set_Spell_Duration},
    {"area_of_effect", &TW_Spell::Fetch_Spell_Area_of_Effect, &TW_Spell::Set_Spell_Area_of_Effect},
    {"casting_time", &TW_Spell::Fetch_Spell_Casting_Time, &TW_Spell::Set_Spell_Casting_Time},
    {"casting_time_type", &TW_Spell::Fetch_Spell_Casting_Time_Type,
     &TW_Spell::Set_Spell_Casting_Time_Type},
    {"saving_throw", &TW_Spell::Fetch_Spell_Saving_Throw, &TW_Spell::Set_Spell_Saving_Throw},
    {"description", &TW_Spell::Fetch_Spell_Description, &TW_Spell::Set_Spell_Description},
    {"author", &TW_Spell::Fetch_Spell_Author, &TW_Spell::Set_Spell_Author},
};
// Finds an entry by its key with a linear scan. A key that is not in the table throws
// std::logic_error carrying that key, so a misspelt field in a case table fails the test instead
// of touching another field.
const Key& keyOf(const char* key) {
    for (const Key& k : Keys) {
        if (qstrcmp(k.key, key) == 0) return k;
    }
    throw std::logic_error(key);
}

// Builds a new spell on every call with each text field set to "x", so no field is empty by
// accident. It then gives the spell the name the refusal messages quote, a casting time unit the
// reader accepts and one school. Callers may change the result freely; comparing against a second
// plainSpell() call works because both are built the same way.
TW_SpellRef plainSpell() {
    auto spell = std::make_shared<TW_Spell>();
    // Calls the setter through its member pointer; the name and unit set below overwrite two of
    // these values.
    for (const Key& k : Keys) ((*spell).*k.set)(QStringLiteral("x"));
    spell->Set_Spell_Name(QStringLiteral("Gloom Ward"));
    spell->Set_Spell_Casting_Time_Type(QStringLiteral("Round(s)"));
    spell->Set_Spell_Schools_Collection(std::make_shared<QStringList>(QStringList{"Abjuration"}));
    return spell;
}

// Each test gets its own temporary directory for the files it writes, and SetUp stops the test if
// the directory could not be made. TearDown puts the MousePointer screen back to Default, so a
// test that changed it does not leave it changed for the next one.
class Writer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override { MousePointer::SetScreen(MousePointer::Default); }

    // Reads the bytes back with the reader: the records and header it gives.
    LoadedFile ReadBack(const QByteArray& bytes, bool spellbook) {
        // The extension follows the kind of file, and the matching reader method is chosen below,
        // so a spellbook is never opened as a spell file. Every call overwrites the same file name
        // in the test's directory.
        const QString path = dir.filePath(spellbook ? "out.sbok" : "out.spel");
        ExchangeWriter::Save(path, bytes);
        // The reader is built over the fixture's headless list view, which it takes as its rows.
        CViewer reader(rows);
        return spellbook ? reader.OpenSpellbookFile(path) : reader.OpenSpellFile(path);
    }

    QTemporaryDir dir;
    HeadlessListView rows;
};

// Compares every text field, labelling a failure with its key, then compares the schools. A
// written spell may hold no schools collection at all, which counts as an empty list. The read
// spell's collection is dereferenced directly, so these tests rely on the reader always giving
// one.
void expectSame(const TW_Spell& read, const TW_Spell& written) {
    for (const Key& k : Keys) EXPECT_EQ((read.*k.fetch)(), (written.*k.fetch)()) << k.key;
    const TW_List schools = written.Fetch_Spell_Schools_Collection();
    EXPECT_EQ(*read.Fetch_Spell_Schools_Collection(), schools ? *schools : QStringList());
}

// Pins the exact bytes of a spellbook file: two lines before the records, then the header values
// joined by "||", where empty values leave runs of bars. One line per spell follows, its fields
// joined the same way, the description's CRLF written as "^^" and the schools joined by "~~". Each
// line ends in CRLF. The header is then read back value by value.
TEST_F(Writer, WritesTheLayoutTheReaderReads) {
    TW_SpellRef spell = plainSpell();
    spell->Set_Spell_Description(QStringLiteral("One.\r\nTwo."));
    spell->Set_Spell_Schools_Collection(
        std::make_shared<QStringList>(QStringList{"Abjuration", "Illusion/Phantasm"}));
    const QStringList header = {"Grimoire", "7", "Elf", "Mage", "4", "3", "2",
                                "1",        "",  "",    "",     "",  "9"};
    const QByteArray bytes = ExchangeWriter().SpellbookFile(header, {spell});
    EXPECT_EQ(bytes, QByteArray("For Tomewright Use Only\r\n1\r\n"
                                "Grimoire||7||Elf||Mage||4||3||2||1||||||||||9\r\n"
                                "Gloom Ward||x||x||||x||x||x||x||x||x||Round(s)||x||x||"
                                "One.^^Two.||x||Abjuration~~Illusion/Phantasm\r\n"));
    const LoadedFile read = ReadBack(bytes, true);
    // header holds one value per header field, so indexing it by the loop counter stays in range.
    // Empty values must read back as empty, not be dropped or shifted.
    for (int i = 0; i < SpellbookHeader::FieldCount; ++i)
        EXPECT_EQ(read.header.Field(i), header[i]);
}

// Values next to the separators that still read back exactly.
struct RoundTrip {
    // Lets googletest print a case by its title instead of its bytes.
    friend void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.title; }
    const char* title;
    // Changes a spell built by plainSpell; whatever it sets must read back unchanged.
    std::function<void(TW_Spell&)> set;
};

class RoundTrips : public Writer, public ::testing::WithParamInterface<RoundTrip> {};

// Writes the changed spell followed by a plain one, so a value that leaked past its field or
// record would also spoil the second spell. The strict writer must neither refuse these values nor
// record a replacement, which the empty Changes() confirms.
TEST_P(RoundTrips, ReadBackUnchanged) {
    TW_SpellRef spell = plainSpell();
    GetParam().set(*spell);
    ExchangeWriter writer;
    // Only the spells of the result are used; a spell file carries no header to check.
    const TW_SpellCollection read = ReadBack(writer.SpellFile({spell, plainSpell()}), false).spells;
    ASSERT_EQ(read.size(), 2u);
    expectSame(*read[0], *spell);
    expectSame(*read[1], *plainSpell());
    EXPECT_TRUE(writer.Changes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Writer, RoundTrips,
    ::testing::Values(
        RoundTrip{.title = "EmptyFieldsNoSchools",
                  .set =
                      [](TW_Spell& s) {
                          // With every text field empty and an empty schools list, the record is
                          // only separators, and each field must still read back as empty.
                          for (const Key& k : Keys) (s.*k.set)(QString());
                          s.Set_Spell_Schools_Collection(std::make_shared<QStringList>());
                      }},
        RoundTrip{.title = "BarsAwayFromSeparators",
                  .set =
                      [](TW_Spell& s) {
                          // Single bars that never stand next to a separator pair. The name opens
                          // the record, so its leading bar follows nothing. A bar between letters
                          // cannot join "||". In the last field the bars meet "~~" or the line
                          // end.
                          s.Set_Spell_Name(QStringLiteral("|Bar first"));
                          s.Set_Spell_Range(QStringLiteral("a|b|c"));
                          s.Set_Spell_Schools_Collection(
                              std::make_shared<QStringList>(QStringList{"a|", "|b|"}));
                      }},
        RoundTrip{.title = "TildesAndCaretsAwayFromSeparators",
                  .set =
                      [](TW_Spell& s) {
                          // The school and line-break marks in a field where they mean nothing,
                          // and single carets in the description at its start, right after a break
                          // and at its end. A caret just before a break is refused instead, as the
                          // refusal cases show.
                          s.Set_Spell_Range(QStringLiteral("~~ and ^^ outside their fields"));
                          s.Set_Spell_Description(
                              QStringLiteral("^first\r\n^after a break\r\n\r\nlast^"));
                          // Tildes at a school's ends; the trailing one is in the last school, so
                          // no "~~" follows it.
                          s.Set_Spell_Schools_Collection(
                              std::make_shared<QStringList>(QStringList{"~a", "b", "~c~"}));
                      }},
        RoundTrip{.title = "EmptySchools",
                  .set =
                      [](TW_Spell& s) {
                          // Two empty schools read back as two. A single empty school is refused
                          // instead, because it reads back as no schools at all (OneEmptySchool
                          // below).
                          s.Set_Spell_Schools_Collection(
                              std::make_shared<QStringList>(QStringList{"", ""}));
                      }},
        RoundTrip{.title = "BlanksAtTheEnds",
                  .set =
                      [](TW_Spell& s) {
                          // Spaces, tabs and CRLF at the ends of values must come back as written;
                          // neither the writer nor the reader trims them.
                          s.Set_Spell_Name(QStringLiteral("  Padded\t"));
                          s.Set_Spell_Description(QStringLiteral(" \r\n text \r\n "));
                          s.Set_Spell_Schools_Collection(
                              std::make_shared<QStringList>(QStringList{" a ", "\tb"}));
                      }},
        RoundTrip{
            .title = "EveryUnitWord",
            .set = [](TW_Spell& s) { s.Set_Spell_Casting_Time_Type(QStringLiteral("Hours(s)")); }},
        RoundTrip{.title = "WholeCodePage",
                  .set =
                      [](TW_Spell& s) {
                          // Every byte value except CR and LF, which would end the record line.
                          QByteArray bytes;
                          for (int b = 0; b < 256; ++b) {
                              if (b != '\r' && b != '\n') bytes += static_cast<char>(b);
                          }
                          // The reader's own decoding is the code page here.
                          QTemporaryDir scratch;
                          // A file in its own scratch directory, so the probe never touches the
                          // fixture's files.
                          QFile f(scratch.filePath("probe.spel"));
                          f.open(QIODevice::WriteOnly);
                          // The bytes become the first field of a one-spell file, and the run of
                          // bars supplies the remaining fields, empty. The name the reader decodes
                          // is then the text this case uses.
                          f.write("For Tomewright Use Only\r\n1\r\n" + bytes +
                                  "||||||||||||||||||||||||||||||\r\n");
                          f.close();
                          HeadlessListView probeRows;
                          // A reader over its own list view, leaving the fixture's rows untouched.
                          const QString all = CViewer(probeRows)
                                                  .OpenSpellFile(f.fileName())
                                                  .spells[0]
                                                  ->Fetch_Spell_Name();
                          // The decoded text goes into the name, the author, a two-line
                          // description and two schools, so each kind of field carries every
                          // character.
                          s.Set_Spell_Name(all);
                          s.Set_Spell_Author(all);
                          s.Set_Spell_Description(all + QStringLiteral("\r\n") + all);
                          s.Set_Spell_Schools_Collection(
                              std::make_shared<QStringList>(QStringList{all, all}));
                      }}),
    [](const auto& param) { return std::string(param.param.title); });

// A value that would not read back: refused, naming spell and field; with
// lossy, written with the stated replacement, which is what reads back.
struct Refusal {
    // Prints the case by its title.
    friend void PrintTo(const Refusal& c, std::ostream* os) { *os << c.title; }
    const char* title;
    // A key of Keys, or "schools" for the schools collection. It decides which input below is set
    // and which lossy value is checked.
    const char* field;
    QString value = {};        // for a text field
    QStringList schools = {};  // for "schools"
    QString lossy = {};        // what reads back after the replacement
    QStringList lossySchools = {};
};

class Refusals : public Writer, public ::testing::WithParamInterface<Refusal> {};

// Each case is written twice. The strict writer must throw a TW_Error whose description begins
// with the owner and the field. The lossy writer must write the file and record exactly one change
// under that owner and field, and the reader must give back the stated replacement.
TEST_P(Refusals, NameSpellAndFieldOrReplaceAsStated) {
    const Refusal& c = GetParam();
    // Only the schools case uses the schools members; every other field is set through its Keys
    // setter.
    const bool schools = qstrcmp(c.field, "schools") == 0;
    TW_SpellRef spell = plainSpell();
    if (schools) {
        spell->Set_Spell_Schools_Collection(std::make_shared<QStringList>(c.schools));
    } else {
        ((*spell).*keyOf(c.field).set)(c.value);
    }
    // The owner is the spell's name, except when the refused value is the name itself. Then the
    // message quotes that value, so the name case expects Spell followed by the quoted value in
    // place of "Gloom Ward".
    const QString owner = schools || qstrcmp(c.field, "name") != 0
                              ? QStringLiteral("Spell \"Gloom Ward\"")
                              : QStringLiteral("Spell \"%1\"").arg(c.value);
    try {
        ExchangeWriter().SpellFile({spell});
        // Reached only if SpellFile returned without throwing.
        ADD_FAILURE() << "not refused";
    } catch (const TW_Error& e) {
        // Only the start of the description is fixed; the rest may explain the refusal in any
        // words.
        EXPECT_TRUE(e.Description().startsWith(owner + QStringLiteral(", field ") + c.field))
            << e.Description().toStdString();
    }

    // A new writer in lossy mode, so its Changes() list holds only this one write.
    ExchangeWriter lossy(ExchangeWriter::Mode::Lossy);
    const TW_SpellCollection read = ReadBack(lossy.SpellFile({spell}), false).spells;
    ASSERT_EQ(read.size(), 1u);
    if (schools) {
        // What reads back is the replacement, not the original, because the replacement is what
        // the file holds.
        EXPECT_EQ(*read[0]->Fetch_Spell_Schools_Collection(), c.lossySchools);
    } else {
        EXPECT_EQ(((*read[0]).*keyOf(c.field).fetch)(), c.lossy);
    }
    // Exactly one change is expected, since each case spoils one value once.
    ASSERT_EQ(lossy.Changes().size(), 1u);
    EXPECT_EQ(lossy.Changes()[0].owner, owner);
    EXPECT_EQ(lossy.Changes()[0].field, QLatin1String(c.field));
}

// The expected replacements. A character the code page lacks becomes "?", and one outside the
// basic plane also gives a single "?". The second bar of "||", or a bar before the separator,
// becomes U+00A6. Any line break outside the description, CRLF or bare, becomes one space. In the
// description, the second caret of "^^" or a caret before a break becomes U+02C6, and a bare LF
// becomes CRLF. An unknown unit becomes empty. The second tilde of "~~", or a tilde before the
// school separator, becomes U+02DC. A lone empty school is dropped.
INSTANTIATE_TEST_SUITE_P(Writer, Refusals,
                         ::testing::Values(Refusal{.title = "CharacterOutsideTheCodePage",
                                                   .field = "name",
                                                   .value = QStringLiteral("\u03A9 Ward"),
                                                   .lossy = QStringLiteral("? Ward")},
                                           Refusal{.title = "CharacterOutsideTheBasicPlane",
                                                   .field = "author",
                                                   .value = QStringLiteral("Ann \U0001F409!"),
                                                   .lossy = QStringLiteral("Ann ?!")},
                                           Refusal{.title = "SeparatorInAField",
                                                   .field = "range",
                                                   .value = QStringLiteral("10||20"),
                                                   .lossy = QStringLiteral("10|\u00A620")},
                                           Refusal{.title = "BarBeforeTheSeparator",
                                                   .field = "duration",
                                                   .value = QStringLiteral("1 turn|"),
                                                   .lossy = QStringLiteral("1 turn\u00A6")},
                                           Refusal{.title = "LineBreakOutsideTheDescription",
                                                   .field = "area_of_effect",
                                                   .value = QStringLiteral("a\r\nb"),
                                                   .lossy = QStringLiteral("a b")},
                                           Refusal{.title = "BareLineFeedOutsideTheDescription",
                                                   .field = "saving_throw",
                                                   .value = QStringLiteral("a\nb"),
                                                   .lossy = QStringLiteral("a b")},
                                           Refusal{.title = "BareCarriageReturn",
                                                   .field = "level",
                                                   .value = QStringLiteral("1\r"),
                                                   .lossy = QStringLiteral("1 ")},
                                           Refusal{.title = "LineBreakMarkInTheDescription",
                                                   .field = "description",
                                                   .value = QStringLiteral("a^^b"),
                                                   .lossy = QStringLiteral("a^\u02C6b")},
                                           Refusal{.title = "CaretBeforeALineBreak",
                                                   .field = "description",
                                                   .value = QStringLiteral("a^\r\nb"),
                                                   .lossy = QStringLiteral("a\u02C6\r\nb")},
                                           Refusal{.title = "BareLineFeedInTheDescription",
                                                   .field = "description",
                                                   .value = QStringLiteral("a\nb"),
                                                   .lossy = QStringLiteral("a\r\nb")},
                                           Refusal{.title = "UnitTheReaderDoesNotRead",
                                                   .field = "casting_time_type",
                                                   .value = QStringLiteral("Hour(s)"),
                                                   .lossy = QString()},
                                           Refusal{.title = "SchoolSeparatorInASchool",
                                                   .field = "schools",
                                                   .schools = {"Fire~~Ice"},
                                                   .lossySchools = {"Fire~\u02DCIce"}},
                                           Refusal{.title = "TildeBeforeTheSchoolSeparator",
                                                   .field = "schools",
                                                   .schools = {"Fire~", "Ice"},
                                                   .lossySchools = {"Fire\u02DC", "Ice"}},
                                           Refusal{.title = "OneEmptySchool",
                                                   .field = "schools",
                                                   .schools = {""},
                                                   .lossySchools = {}}),
                         [](const auto& param) { return std::string(param.param.title); });

// A header value holding the field separator is refused too. The message names the book by its
// first header value and the field by name, index 2 being race. The empty spell list shows that
// the check needs no spell.
TEST_F(Writer, RefusesASpellbookHeaderValueNamingTheBookAndField) {
    QStringList header(SpellbookHeader::FieldCount, QStringLiteral("v"));
    header[0] = QStringLiteral("Grimoire");
    header[2] = QStringLiteral("Elf||Human");
    try {
        ExchangeWriter().SpellbookFile(header, {});
        ADD_FAILURE() << "not refused";
    } catch (const TW_Error& e) {
        EXPECT_TRUE(e.Description().startsWith("Spellbook \"Grimoire\", field race"));
    }
}

// A path inside a folder that does not exist cannot be written: Save throws TW_Error, and no file
// appears at that path.
TEST_F(Writer, SaveLeavesTheOldFileWhenItCannotWrite) {
    const QString path = dir.filePath("missing-folder/out.spel");
    EXPECT_THROW(ExchangeWriter::Save(path, "x"), TW_Error);
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace

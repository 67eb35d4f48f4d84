// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExchangeFixture.h"

#include "exchange/CViewer.h"
#include "model/MousePointer.h"
#include "model/TW_Error.h"
#include "model/TrimBlanks.h"

#include <cctype>
#include <string>

namespace {

// The first line must equal this exactly: a difference in case or a trailing blank makes the file
// invalid.
const QByteArray Magic = "For Tomewright Use Only";
// A spellbook's header line, read after the count, holds thirteen values split on "||". The count
// covers only the spell lines after it.
const QByteArray Header = "Book||7||Elf||Mage||1a||2a||3a||4a||5a||6a||7a||8a||9a";

// One read to try: which opener to use, the file's bytes, the row names a success must leave, and
// the start of the description a failure must have.
struct ReadCase {
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.title; }
    const char* title;
    bool spellbook = false;
    QByteArray bytes;
    QStringList rows = {};        // names of the rows (and records) a successful read leaves
    const char* error = nullptr;  // start of the description, or nullptr for success
};

// Rows are numbered from 1 to Count.
QStringList rowNames(const HeadlessListView& list) {
    QStringList names;
    for (int i = 1; i <= list.Count(); ++i) names.append(list.Text(i));
    return names;
}

// The records are in file order, matching the rows one to one after a successful read.
QStringList recordNames(const LoadedFile& file) {
    QStringList names;
    for (const TW_SpellRef& spell : file.spells) names.append(spell->Fetch_Spell_Name());
    return names;
}

// These free wrappers around the fixture's static builders let the case table at namespace scope
// use them.
QByteArray CrLf(std::initializer_list<QByteArray> lines) { return ExchangeFixture::CrLf(lines); }
QByteArray SpellLine(const QByteArray& name) { return ExchangeFixture::SpellLine(name); }

class Reads : public ExchangeFixture, public ::testing::WithParamInterface<ReadCase> {};

// Each case checks what survives: the rows and the records always agree, and
// every row is ticked; a failed read leaves those of the earlier file.
TEST_P(Reads, LeavesRowsAndRecordsInStep) {
    // Each case first loads one spell named Earlier, so a failure can be seen to leave that file's
    // rows and records in place.
    const ReadCase& c = GetParam();
    loaded = CViewer(rows).OpenSpellFile(
        WriteFile("earlier.spel", CrLf({Magic, "1", SpellLine("Earlier")})));
    const QString path = WriteFile(c.spellbook ? "case.sbok" : "case.spel", c.bytes);
    CViewer reader(rows);
    const QString source = c.spellbook ? "OpenSpellbookFile" : "OpenSpellFile";
    try {
        loaded = c.spellbook ? reader.OpenSpellbookFile(path) : reader.OpenSpellFile(path);
        // Reaching here means the read succeeded, so the case must expect no error, and the file's
        // kind must match the opener used.
        EXPECT_EQ(c.error, nullptr) << c.title << ": read succeeded";
        EXPECT_EQ(loaded.kind, c.spellbook ? SpellbookFile : SpellFile) << c.title;
    } catch (const TW_Error& e) {
        ASSERT_NE(c.error, nullptr) << c.title << ": " << e.what();
        // Every read failure here carries this one number; only the description tells them apart.
        EXPECT_EQ(e.Number(), -2147221503) << c.title;
        // The source is the name of the opener that failed, and the description starts with the
        // listed words and has no leading or trailing blanks.
        EXPECT_EQ(e.Source(), source) << c.title;
        EXPECT_TRUE(e.Description().startsWith(QString::fromUtf8(c.error)))
            << c.title << ": " << e.what();
        EXPECT_EQ(e.Description(), TrimBlanks(e.Description()));
    }
    // For a failing case only the earlier file is expected, so the rows listed for that case are
    // not compared here.
    const QStringList left = c.error == nullptr ? c.rows : QStringList{"Earlier"};
    EXPECT_EQ(rowNames(rows), left) << c.title;
    EXPECT_EQ(recordNames(loaded), left) << c.title;
    for (int i = 1; i <= rows.Count(); ++i) EXPECT_TRUE(rows.Checked(i)) << c.title;
    // Even a failed read must end with the list redrawing again.
    EXPECT_FALSE(rows.IsLocked()) << c.title << ": redrawing left suspended";
}

// A count of 2 over three lines reads two and ignores the rest, and a negative count reads none. A
// count beyond the lines fails only when they run out. Only LF ends a line, so in the bare CR case
// the magic and the count form one line and the magic check fails. Fifteen fields are too few,
// while seventeen load. Read as a spellbook, a spell file's first spell line is taken as the
// header, leaving one spell line for a count of 2.
const ReadCase ReadCases[] = {
    {.title = "two spells",
     .bytes = CrLf({Magic, "2", SpellLine("A"), SpellLine("B")}),
     .rows = {"A", "B"}},
    {.title = "count 0 and nothing else", .bytes = CrLf({Magic, "0"})},
    {.title = "count 0 without a final line end", .bytes = Magic + "\r\n0"},
    {.title = "negative count reads nothing", .bytes = CrLf({Magic, "-3", SpellLine("A")})},
    {.title = "count 2 of three lines",
     .bytes = CrLf({Magic, "2", SpellLine("A"), SpellLine("B"), SpellLine("C")}),
     .rows = {"A", "B"}},
    {.title = "count 3 of two lines",
     .bytes = CrLf({Magic, "3", SpellLine("A"), SpellLine("B")}),
     .rows = {"A", "B"},
     .error = "Input past end of file"},
    {.title = "huge count fails at the end",
     .bytes = CrLf({Magic, "2000000000", SpellLine("A")}),
     .rows = {"A"},
     .error = "Input past end of file"},
    {.title = "last line without terminator",
     .bytes = Magic + "\r\n1\r\n" + SpellLine("A"),
     .rows = {"A"}},
    {.title = "bare LF ends lines",
     .bytes = Magic + "\n2\n" + SpellLine("A") + "\n" + SpellLine("B") + "\n",
     .rows = {"A", "B"}},
    {.title = "bare CR is text",
     .bytes = Magic + "\r2\r\n",
     .error = "Invalid File requested for Import"},
    {.title = "magic differs in case",
     .bytes = CrLf({"For Tomewright use Only", "0"}),
     .error = "Invalid File requested for Import"},
    {.title = "magic with trailing blank",
     .bytes = CrLf({Magic + " ", "0"}),
     .error = "Invalid File requested for Import"},
    {.title = "empty file", .bytes = "", .error = "Input past end of file"},
    {.title = "no count line", .bytes = Magic + "\r\n", .error = "Input past end of file"},
    {.title = "count not a number",
     .bytes = CrLf({Magic, "two", SpellLine("A")}),
     .error = "Type mismatch"},
    {.title = "count out of range", .bytes = CrLf({Magic, "3000000000"}), .error = "Overflow"},
    {.title = "fifteen fields stop the read",
     .bytes = CrLf({Magic, "3", SpellLine("A"), "a||b||c||d||e||f||g||h||i||j||k||l||m||n||o",
                    SpellLine("C")}),
     .rows = {"A"},
     .error = "Subscript out of range"},
    {.title = "empty spell line",
     .bytes = CrLf({Magic, "2", SpellLine("A"), ""}),
     .rows = {"A"},
     .error = "Subscript out of range"},
    {.title = "seventeen fields load",
     .bytes = CrLf({Magic, "1", SpellLine("A") + "||extra"}),
     .rows = {"A"}},
    {.title = "duplicates are two records",
     .bytes = CrLf({Magic, "2", SpellLine("A"), SpellLine("A")}),
     .rows = {"A", "A"}},
    {.title = "spellbook counts only spell lines",
     .spellbook = true,
     .bytes = CrLf({Magic, "2", Header, SpellLine("A"), SpellLine("B")}),
     .rows = {"A", "B"}},
    {.title = "spellbook read as spell file",
     .bytes = CrLf({Magic, "1", Header, SpellLine("A")}),
     .error = "Subscript out of range"},
    {.title = "spell file read as spellbook",
     .spellbook = true,
     .bytes = CrLf({Magic, "2", SpellLine("A"), SpellLine("B")}),
     .rows = {"B"},
     .error = "Input past end of file"},
};

// Test names may hold only letters, digits and underscores, so every other character of the title
// becomes an underscore. The cast keeps isalnum defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(Table, Reads, ::testing::ValuesIn(ReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& param) {
                             std::string name = param.param.title;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// SpellLine overrides fields by index here, and field 3's text shows up in none of the getters
// checked below. In the description each "^^" becomes CR LF, so "^^^" leaves one caret on the next
// line. Schools split on "~~" and keep their blanks, and a trailing separator adds an empty
// school.
TEST_F(ExchangeFixture, FieldsAreDecodedAsTheFileLayoutSays) {
    const QByteArray line = SpellLine(" Ember ", {{3, "ignored"},
                                                  {10, "Hour(s)"},
                                                  {13, "One^^Two^^^Three"},
                                                  {14, "Ma\xEBlle \x80\x81\x8D\x8F\x90\x9D"},
                                                  {15, "Abjuration~~ Alteration ~~"}});
    const QString path = WriteFile(
        "a.spel", CrLf({Magic, "3", line, SpellLine("Second", {{10, "Hours(s)"}, {15, ""}}),
                        SpellLine("Third", {{10, "Special"}, {15, "Solo"}})}));
    loaded = CViewer(rows).OpenSpellFile(path);
    ASSERT_EQ(loaded.spells.size(), 3u);
    const TW_Spell& first = *loaded.spells.at(0);
    // The name keeps its surrounding blanks.
    EXPECT_EQ(first.Fetch_Spell_Name(), " Ember ");
    EXPECT_EQ(first.Fetch_Spell_Level(), "2");
    EXPECT_EQ(first.Fetch_Spell_Frequency(), "Common");
    EXPECT_EQ(first.Fetch_Spell_Book_Number(), "1");
    EXPECT_EQ(first.Fetch_Spell_Page_Number(), "42");
    EXPECT_EQ(first.Fetch_Spell_Components(), "V,S");
    EXPECT_EQ(first.Fetch_Spell_Range(), "30 yards");
    EXPECT_EQ(first.Fetch_Spell_Duration(), "1 round");
    EXPECT_EQ(first.Fetch_Spell_Area_of_Effect(), "10-foot cube");
    // The casting time type "Hour(s)" reads as empty, while the second record's "Hours(s)" is kept
    // as it stands.
    EXPECT_EQ(first.Fetch_Spell_Casting_Time_Type(), "");
    EXPECT_EQ(first.Fetch_Spell_Casting_Time(), "1");
    EXPECT_EQ(first.Fetch_Spell_Saving_Throw(), "Neg.");
    EXPECT_EQ(first.Fetch_Spell_Description(), "One\r\nTwo\r\n^Three");
    EXPECT_EQ(first.Fetch_Spell_Author(),
              QString::fromUtf8("Maëlle €\u0081\u008D\u008F\u0090\u009D"));
    EXPECT_EQ(*first.Fetch_Spell_Schools_Collection(),
              (QStringList{"Abjuration", " Alteration ", ""}));
    // A freshly read record is not marked updated and has no spellbooks list.
    EXPECT_FALSE(first.WasUpdated());
    EXPECT_EQ(first.Fetch_Spellbooks_Collection(), nullptr);

    const TW_Spell& second = *loaded.spells.at(1);
    EXPECT_EQ(second.Fetch_Spell_Casting_Time_Type(), "Hours(s)");
    ASSERT_NE(second.Fetch_Spell_Schools_Collection(), nullptr);  // empty, not absent
    EXPECT_TRUE(second.Fetch_Spell_Schools_Collection()->isEmpty());
    EXPECT_EQ(*loaded.spells.at(2)->Fetch_Spell_Schools_Collection(), QStringList{"Solo"});
    // Each record has its own schools list.
    EXPECT_NE(first.Fetch_Spell_Schools_Collection(), second.Fetch_Spell_Schools_Collection());
    // The list is made once: what a caller changes through it stays with the record.
    first.Fetch_Spell_Schools_Collection()->append("Added");
    EXPECT_EQ(first.Fetch_Spell_Schools_Collection()->size(), 4);

    // A correction moves the record out of the file's code page; every other
    // field must read the same afterwards.
    TW_Spell& edited = *loaded.spells.at(0);
    edited.Set_Spell_Range(QString::fromUtf8("30 yards — 魔"));
    EXPECT_EQ(edited.Fetch_Spell_Range(), QString::fromUtf8("30 yards — 魔"));
    EXPECT_EQ(edited.Fetch_Spell_Author(),
              QString::fromUtf8("Maëlle €\u0081\u008D\u008F\u0090\u009D"));
    EXPECT_EQ(edited.Fetch_Spell_Description(), "One\r\nTwo\r\n^Three");
    // The school added above must survive the change, so the list is still four long.
    EXPECT_EQ(edited.Fetch_Spell_Schools_Collection()->size(), 4);

    // The row shows the name, level and author of its record, and a load selects the first row.
    EXPECT_EQ(rows.Text(1), " Ember ");
    EXPECT_EQ(rows.SubItems(1, 1), "2");
    EXPECT_EQ(rows.SubItems(1, 2), first.Fetch_Spell_Author());
    EXPECT_EQ(rows.SelectedIndex(), 1);
}

// A header line with more than thirteen values keeps the first thirteen.
TEST_F(ExchangeFixture, SpellbookHeaderAndPartialHeader) {
    const QString good =
        WriteFile("good.sbok", CrLf({Magic, "1", Header + "||ignored", SpellLine("A")}));
    loaded = CViewer(rows).OpenSpellbookFile(good);
    const QStringList values = {"Book", "7",  "Elf", "Mage", "1a", "2a", "3a",
                                "4a",   "5a", "6a",  "7a",   "8a", "9a"};
    EXPECT_EQ(loaded.header, SpellbookHeader(values));
    EXPECT_EQ(loaded.header.Name(), "Book");

    // A header of five values is too short, so the read fails.
    const QString partial =
        WriteFile("partial.sbok", CrLf({Magic, "1", "N|| 2 ||R||C||first", SpellLine("A")}));
    // A failed read, in the header or after it, leaves every header value and row alone.
    const QString late = WriteFile("late.sbok", CrLf({Magic, "2", Header, SpellLine("B")}));
    const QString early = WriteFile("early.sbok", CrLf({Magic, "x"}));
    for (const QString& failing : {partial, late, early}) {
        // OpenSpellbookFile throws before Replace runs, so loaded keeps the good file's header.
        EXPECT_THROW(loaded.Replace(CViewer(rows).OpenSpellbookFile(failing)), TW_Error);
        EXPECT_EQ(loaded.header, SpellbookHeader(values));
        EXPECT_EQ(rowNames(rows), QStringList{"A"});
    }
}

// A spellbook read leaves the hourglass showing whether it succeeds or fails, while a spell file
// read leaves the default. The pointer is reset first, so the failing read is seen to set the
// hourglass itself.
TEST_F(ExchangeFixture, SpellbookLeavesThePointerBusySpellFileDoesNot) {
    const QString spel = WriteFile("a.spel", CrLf({Magic, "0"}));
    const QString sbok = WriteFile("a.sbok", CrLf({Magic, "0", Header}));
    CViewer(rows).OpenSpellFile(spel);
    EXPECT_EQ(MousePointer::Screen(), MousePointer::Default);
    CViewer(rows).OpenSpellbookFile(sbok);
    EXPECT_EQ(MousePointer::Screen(), MousePointer::Hourglass);
    MousePointer::SetScreen(MousePointer::Default);
    EXPECT_THROW(CViewer(rows).OpenSpellbookFile(spel), TW_Error);
    EXPECT_EQ(MousePointer::Screen(), MousePointer::Hourglass);
}

// What a read gives, and what the program's file keeps of it: the last file's
// spells, moved in, and the header of the last spellbook, which the spell files
// read after it leave as it is.
TEST_F(ExchangeFixture, TheHeldFileKeepsTheLastSpellbooksHeader) {
    const QString book = WriteFile("a.sbok", CrLf({Magic, "1", Header, SpellLine("A")}));
    const QString spells = WriteFile("b.spel", CrLf({Magic, "2", SpellLine("B"), SpellLine("C")}));
    LoadedFile read = CViewer(rows).OpenSpellFile(spells);
    EXPECT_EQ(read.kind, SpellFile);
    EXPECT_EQ(recordNames(read), (QStringList{"B", "C"}));
    EXPECT_EQ(read.header, SpellbookHeader()) << "a spell file gives no header";

    // Replace takes the spellbook's kind, spells and header.
    loaded.Replace(CViewer(rows).OpenSpellbookFile(book));
    EXPECT_EQ(loaded.kind, SpellbookFile);
    EXPECT_EQ(recordNames(loaded), QStringList{"A"});
    const SpellbookHeader bookHeader = loaded.header;
    EXPECT_EQ(bookHeader.Name(), "Book");

    // Replacing with a spell file takes its kind and spells but keeps the spellbook's header, and
    // afterwards the held file is each record's only owner.
    loaded.Replace(std::move(read));
    EXPECT_EQ(loaded.kind, SpellFile);
    EXPECT_EQ(recordNames(loaded), (QStringList{"B", "C"}));
    EXPECT_EQ(loaded.spells.front().use_count(), 1) << "the records were copied, not moved";
    EXPECT_EQ(loaded.header, bookHeader);
}

// Only the second file's spell remains, both in the rows and in the records.
TEST_F(ExchangeFixture, SecondFileReplacesFirst) {
    const QString one = WriteFile("one.spel", CrLf({Magic, "2", SpellLine("A"), SpellLine("B")}));
    const QString two = WriteFile("two.spel", CrLf({Magic, "1", SpellLine("C")}));
    loaded = CViewer(rows).OpenSpellFile(one);
    loaded = CViewer(rows).OpenSpellFile(two);
    EXPECT_EQ(rowNames(rows), QStringList{"C"});
    EXPECT_EQ(recordNames(loaded), QStringList{"C"});
}

// A file that cannot be opened changes neither the rows nor the records, and
// creating a reader by itself empties nothing.
TEST_F(ExchangeFixture, UnopenableFileChangesNothing) {
    const QString one = WriteFile("one.spel", CrLf({Magic, "2", SpellLine("A"), SpellLine("B")}));
    loaded = CViewer(rows).OpenSpellFile(one);
    const TW_SpellCollection before = loaded.spells;
    // A missing file, a directory and an empty path each fail with the opener's name as source and
    // the path in the description. The records are compared with the collection copied before the
    // loop.
    for (const QString& missing : {dir.filePath("missing.spel"), dir.path(), QString()}) {
        CViewer reader(rows);
        try {
            loaded.Replace(reader.OpenSpellFile(missing));
            FAIL() << "opened " << missing.toStdString();
        } catch (const TW_Error& e) {
            EXPECT_EQ(e.Source(), "OpenSpellFile");
            EXPECT_TRUE(e.Description().contains(missing)) << e.what();
        }
        EXPECT_EQ(loaded.spells, before) << "the same records";
        EXPECT_EQ(rowNames(rows), (QStringList{"A", "B"}));
    }
}

}  // namespace

namespace {

// The school field ends the line, so a stray CR from the line end would become
// part of the last school's name and never match the library's school.
TEST_F(ExchangeFixture, LineEndsLeaveNoCrOnTheLastSchool) {
    const QByteArray spell = SpellLine("A", {{15, "Abjuration~~Necromancy"}});
    // Each ending must give exactly the two school names: a CR doubled before LF, a file cut right
    // after a CR, and LF alone.
    const struct {
        const char* title;
        QByteArray bytes;
    } cases[] = {
        {"CR CR LF", Magic + "\r\r\n1\r\r\n" + spell + "\r\r\n"},
        {"cut between CR and LF", Magic + "\r\n1\r\n" + spell + "\r"},
        {"LF only", Magic + "\n1\n" + spell + "\n"},
    };
    for (const auto& c : cases) {
        // The magic and count lines end the same way, so they too must read exactly for the load
        // to succeed.
        loaded = CViewer(rows).OpenSpellFile(WriteFile("ends.spel", c.bytes));
        ASSERT_EQ(loaded.spells.size(), 1u) << c.title;
        EXPECT_EQ(*loaded.spells.at(0)->Fetch_Spell_Schools_Collection(),
                  (QStringList{"Abjuration", "Necromancy"}))
            << c.title;
    }
}

}  // namespace

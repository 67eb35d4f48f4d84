// SPDX-License-Identifier: GPL-3.0-or-later
// What tw-library writes, and the status it ends with, for each way a command
// is misused or fails: the exact lines a script or a person reads. A wrong
// command line ends with 2, a command that fails with 1.
#include "library/LibrarySettings.h"
#include "library/engine/DbConnection.h"
#include "library/engine/LibraryFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

namespace {

const QString Password = QStringLiteral("failures key");

#define TW_NO_LIBRARY                                                                     \
    "The spell library \"%/None.mdb\" does not exist. \"tw-library create\" makes a new " \
    "library."
#define TW_NEWER                                                                              \
    "The spell library \"%/Newer.mdb\" is of version 3, made by a newer TW Viewer; this one " \
    "knows library versions up to 2. It was left unchanged: use it with the newer program."
#define TW_NO_LOGINS(command)                                           \
    "usage:" command                                                    \
    " is for a library on a server: a library file has no logins, and " \
    "whoever has the file and its password reads and imports"
#define TW_UNREADABLE(name)                                                              \
    "The spell library \"%/" name                                                        \
    "\" cannot be read: either the library password does not fit, or the file is not a " \
    "spell library (or is damaged). It was left unchanged."

// The library the run's --library names.
enum class Library {
    Stored,         // holds a spell that cannot be written exactly and two spellbooks
    Missing,        // no file there
    WrongPassword,  // Stored, opened with another password
    PlainFile,      // a text file
    Newer,          // a library whose version this program does not know yet
};

struct FailureCase {
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.title; }
    const char* title;
    QStringList args;
    int status;
    // The whole of stderr and of stdout; "%" stands for the test's folder and a
    // "usage:" prefix for a usage error's two lines.
    const char* err;
    const char* out = "";
    Library library = Library::Stored;
    // Given instead of the library above.
    const char* path = nullptr;
};

class Failures : public ::testing::TestWithParam<FailureCase> {
protected:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
        const LibrarySettings settings{Path("Spells.mdb"), Password};
        LibraryFile::Create(settings, {"Abjuration"});
        const std::unique_ptr<DbConnection> db = LibraryFile::Open(settings);
        db->Exec("INSERT INTO Spells (Name, Lvl, Range) VALUES ('Gloom Ward', '2', '10||20')");
        db->Exec("INSERT INTO SpellCasters (Spellbook) VALUES ('Ashen Book')");
        db->Exec(
            "INSERT INTO Spellbook (Caster, SpellName) VALUES ('Ashen Book', 'Gloom Ward'), "
            "('Ashen Book', 'Forgotten Spell')");
        const LibrarySettings newer{Path("Newer.mdb"), Password};
        LibraryFile::Create(newer, {"Abjuration"});
        LibraryFile::Open(newer)->Exec("PRAGMA user_version = 3");
        Write("notes.txt", "not a library\n");
        Write("Bad.spel", "For Tomewright Use Only, not\r\n1\r\n");
        Write("Short.spel", "For Tomewright Use Only\r\n2\r\n");
        Write("Book.sbok", "For Tomewright Use Only\r\n0\r\nBook||1||||||||||||||||||||||\r\n");
        ASSERT_TRUE(QDir(s_dir->path()).mkdir("Folder.spel"));
        // Paths where no library file is.
        ASSERT_EQ(::mkfifo(QFile::encodeName(Path("Pipe.mdb")).constData(), 0600), 0);
        ASSERT_TRUE(QFile::link("Loop.mdb", Path("Loop.mdb")));
        ASSERT_TRUE(QFile::link("Nowhere.mdb", Path("Gone.mdb")));
        ASSERT_TRUE(QFile::link("/dev/null", Path("Null.mdb")));
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    static QString Path(const QString& name) { return s_dir->filePath(name); }
    static void Write(const QString& name, const QByteArray& bytes) {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QString Expand(const char* text) {
        QString expanded = QString::fromUtf8(text);
        if (expanded.startsWith(u"usage:")) {
            expanded = QStringLiteral("tw-library: ") + expanded.mid(6) +
                       QStringLiteral("\nTry 'tw-library --help' for more information.\n");
        }
        return expanded.replace(u'%', s_dir->path());
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
};

std::unique_ptr<QTemporaryDir> Failures::s_dir;

TEST_P(Failures, SayExactlyWhatWentWrong) {
    const FailureCase& c = GetParam();
    QString library = Path("Spells.mdb");
    if (c.library == Library::Missing) library = Path("None.mdb");
    if (c.library == Library::PlainFile) library = Path("notes.txt");
    if (c.path) library = QString::fromUtf8(c.path);
    if (c.library == Library::Newer) library = Path("Newer.mdb");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TW_LIBRARY_PASSWORD", c.library == Library::WrongPassword ? "other" : Password);
    env.remove("TW_LIBRARY");
    // Qt Gui, loaded for cards, would warn of a missing runtime folder.
    env.insert("XDG_RUNTIME_DIR", s_dir->path());
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(s_dir->path());
    p.start(QStringLiteral(TW_BIN_DIR "/tw-library"), QStringList{"--library", library} + c.args);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), c.status);
    EXPECT_EQ(p.readAllStandardError().toStdString(), Expand(c.err).toStdString());
    EXPECT_EQ(p.readAllStandardOutput().toStdString(), Expand(c.out).toStdString());
    // A refused export or print leaves no file behind.
    for (const char* name : {"x.spel", "x.v2.spel", "x.sbok", "x.pdf", "None.mdb"})
        EXPECT_FALSE(QFile::exists(Path(name))) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Misuse, Failures,
    ::testing::Values(
        FailureCase{.title = "NoCommand", .args = {}, .status = 2, .err = "usage:no command given"},
        FailureCase{.title = "UnknownCommand",
                    .args = {"frobnicate"},
                    .status = 2,
                    .err = "usage:unknown command 'frobnicate'"},
        // Whose option it is is told before whether the command exists.
        FailureCase{.title = "OptionOfAnotherCommandWithAnUnknownCommand",
                    .args = {"frobnicate", "--merge"},
                    .status = 2,
                    .err = "usage:--merge belongs to copy"},
        FailureCase{.title = "FormatOnImport",
                    .args = {"import", "--format", "json", "Book.sbok"},
                    .status = 2,
                    .err = "usage:--format belongs to show, diff, spells, search, spellbooks"},
        FailureCase{.title = "OutputOnSpells",
                    .args = {"spells", "-o", "x.spel"},
                    .status = 2,
                    .err = "usage:--output belongs to export, cards"},
        FailureCase{.title = "PageOnExport",
                    .args = {"export", "--page", "a4", "-o", "x.spel"},
                    .status = 2,
                    .err = "usage:--page belongs to cards"},
        FailureCase{.title = "SchoolsOnImport",
                    .args = {"import", "--schools", "s.txt", "Book.sbok"},
                    .status = 2,
                    .err = "usage:--schools belongs to create"},
        FailureCase{.title = "SkipMissingOnSpells",
                    .args = {"spells", "--skip-missing"},
                    .status = 2,
                    .err = "usage:--skip-missing belongs to export, cards"},
        FailureCase{.title = "NameOnSchools",
                    .args = {"schools", "--name", "x"},
                    .status = 2,
                    .err = "usage:--name belongs to spells, search, export, cards"},
        FailureCase{.title = "UnknownOption",
                    .args = {"spells", "--bogus"},
                    .status = 1,
                    .err = "tw-library: Unknown option 'bogus'.\n"},
        FailureCase{.title = "OptionWithoutItsValue",
                    .args = {"spells", "--format"},
                    .status = 1,
                    .err = "tw-library: Missing value after '--format'.\n"},
        FailureCase{.title = "ShowWithoutFile",
                    .args = {"show"},
                    .status = 2,
                    .err = "usage:show takes exactly one FILE"},
        FailureCase{.title = "ShowTwoFiles",
                    .args = {"show", "a.spel", "b.spel"},
                    .status = 2,
                    .err = "usage:show takes exactly one FILE"},
        FailureCase{.title = "ShowUnknownFormat",
                    .args = {"show", "--format", "text", "a.spel"},
                    .status = 2,
                    .err = "usage:unknown format 'text'"},
        FailureCase{.title = "CheckWithoutFile",
                    .args = {"check"},
                    .status = 2,
                    .err = "usage:check needs at least one FILE"},
        FailureCase{.title = "CreateWithFile",
                    .args = {"create", "a.spel"},
                    .status = 2,
                    .err = "usage:create takes no FILE"},
        FailureCase{.title = "ImportWithoutFile",
                    .args = {"import"},
                    .status = 2,
                    .err = "usage:import needs at least one FILE"},
        FailureCase{.title = "SpellbookOptionWithASpellFile",
                    .args = {"import", "--no-replace-details", "Book.sbok", "Short.spel"},
                    .status = 2,
                    .err = "usage:--no-replace-list and --no-replace-details apply to spellbook "
                           "files only; 'Short.spel' is a spell file"},
        FailureCase{.title = "CopyWithFile",
                    .args = {"copy", "--from", "a", "--to", "b", "c"},
                    .status = 2,
                    .err = "usage:copy takes no FILE"},
        FailureCase{.title = "CopyWithoutTo",
                    .args = {"copy", "--from", "a"},
                    .status = 2,
                    .err = "usage:copy needs --from LIBRARY and --to LIBRARY"},
        FailureCase{.title = "SchoolsWithFile",
                    .args = {"schools", "a.spel"},
                    .status = 2,
                    .err = "usage:schools takes no FILE"},
        FailureCase{.title = "SpellbooksWithFile",
                    .args = {"spellbooks", "a.spel"},
                    .status = 2,
                    .err = "usage:spellbooks takes no FILE"},
        FailureCase{.title = "SpellbooksAsCsv",
                    .args = {"spellbooks", "--format", "csv"},
                    .status = 2,
                    .err = "usage:unknown format 'csv'"},
        FailureCase{.title = "ExportWithFile",
                    .args = {"export", "a.spel", "-o", "x.spel"},
                    .status = 2,
                    .err = "usage:export takes no FILE"},
        FailureCase{.title = "ExportWithoutOutput",
                    .args = {"export"},
                    .status = 2,
                    .err = "usage:export needs -o FILE"},
        FailureCase{.title = "ExportSpellbookWithFilters",
                    .args = {"export", "--spellbook", "B", "--level", "1", "-o", "x.sbok"},
                    .status = 2,
                    .err = "usage:--spellbook exports a whole spellbook; no filters"},
        FailureCase{.title = "ExportSkipMissingWithoutSpellbook",
                    .args = {"export", "--skip-missing", "-o", "x.spel"},
                    .status = 2,
                    .err = "usage:--skip-missing belongs to --spellbook"},
        FailureCase{.title = "ExportSpellsToASpellbookFile",
                    .args = {"export", "-o", "x.sbok"},
                    .status = 2,
                    .err = "usage:spells are written to a .spel file"},
        FailureCase{.title = "ExportSpellsAfterAnEarlierExtension",
                    .args = {"export", "-o", "x.spel.txt"},
                    .status = 2,
                    .err = "usage:spells are written to a .spel file"},
        FailureCase{.title = "ExportSpellbookToASpellFile",
                    .args = {"export", "--spellbook", "B", "-o", "x.spel"},
                    .status = 2,
                    .err = "usage:a spellbook is written to a .sbok file"},
        FailureCase{.title = "CardsTwoFiles",
                    .args = {"cards", "a.spel", "b.spel", "-o", "x.pdf"},
                    .status = 2,
                    .err = "usage:cards takes at most one FILE"},
        FailureCase{.title = "CardsFileAndSpellbook",
                    .args = {"cards", "a.spel", "--spellbook", "B", "-o", "x.pdf"},
                    .status = 2,
                    .err = "usage:cards takes one of FILE, --spellbook or filters"},
        FailureCase{.title = "CardsSkipMissingWithoutSpellbook",
                    .args = {"cards", "--skip-missing", "-o", "x.pdf"},
                    .status = 2,
                    .err = "usage:--skip-missing belongs to --spellbook"},
        FailureCase{.title = "CardsWithoutOutput",
                    .args = {"cards", "--level", "1"},
                    .status = 2,
                    .err = "usage:cards needs one of -o FILE and --printer NAME"},
        FailureCase{.title = "CardsToFileAndPrinter",
                    .args = {"cards", "--level", "1", "-o", "x.pdf", "--printer", "office"},
                    .status = 2,
                    .err = "usage:cards needs one of -o FILE and --printer NAME"},
        FailureCase{.title = "CardsUnknownPage",
                    .args = {"cards", "--page", "a11", "-o", "x.pdf"},
                    .status = 2,
                    .err = "usage:unknown page size 'a11' (a4, a5, a3, letter, legal, ...)"},
        FailureCase{.title = "CardsDuplexWithoutBacks",
                    .args = {"cards", "a.spel", "--duplex", "short", "-o", "x.pdf"},
                    .status = 2,
                    .err = "usage:--duplex belongs to --backs"},
        FailureCase{.title = "CardsUnknownDuplexEdge",
                    .args = {"cards", "a.spel", "--backs", "--duplex", "top", "-o", "x.pdf"},
                    .status = 2,
                    .err = "usage:unknown duplex edge 'top'"},
        FailureCase{.title = "ConfigWithFile",
                    .args = {"config", "a.spel"},
                    .status = 2,
                    .err = "usage:config takes no FILE"},
        FailureCase{.title = "GrantOnAFile",
                    .args = {"grant", "anna", "--read"},
                    .status = 2,
                    .err = TW_NO_LOGINS("grant")},
        FailureCase{.title = "RevokeOnAFile",
                    .args = {"revoke", "anna"},
                    .status = 2,
                    .err = TW_NO_LOGINS("revoke")},
        FailureCase{.title = "GrantWithoutARight",
                    .args = {"grant", "anna"},
                    .status = 2,
                    .err = "usage:grant takes one of --read and --write"},
        FailureCase{.title = "GrantBothRights",
                    .args = {"grant", "anna", "--write", "--read"},
                    .status = 2,
                    .err = "usage:grant takes one of --read and --write"},
        FailureCase{.title = "GrantWithoutRole",
                    .args = {"grant", "--read"},
                    .status = 2,
                    .err = "usage:grant takes exactly one ROLE"},
        FailureCase{.title = "GrantAnEmptyRole",
                    .args = {"grant", "", "--read"},
                    .status = 2,
                    .err = "usage:a ROLE has a name"},
        // Refused before the library is looked at, whatever its engine.
        FailureCase{.title = "GrantPublicImporting",
                    .args = {"grant", "Public", "--write"},
                    .status = 2,
                    .err = "usage:PUBLIC may only read: grant --write to a login or a group role"},
        FailureCase{.title = "ReadOnRevoke",
                    .args = {"revoke", "anna", "--read"},
                    .status = 2,
                    .err = "usage:--read belongs to grant"},
        FailureCase{.title = "UpgradeWithFile",
                    .args = {"upgrade", "a.spel"},
                    .status = 2,
                    .err = "usage:upgrade takes no FILE"}),
    [](const auto& param) { return std::string(param.param.title); });

INSTANTIATE_TEST_SUITE_P(
    Refusals, Failures,
    ::testing::Values(
        FailureCase{.title = "ShowMissingFileAsCsv",
                    .args = {"show", "--format", "csv", "Gone.spel"},
                    .status = 1,
                    .err = "OpenSpellFile: File not found: Gone.spel\n",
                    .out = "name,level,frequency,book_number,page_number,components,range,"
                           "duration,area_of_effect,casting_time,casting_time_type,"
                           "saving_throw,description,author,schools\r\n"},
        FailureCase{
            .title = "CheckEachKindOfBadFile",
            .args = {"check", "Gone.spel", "Folder.spel", "Bad.spel", "notes.txt", "Short.spel"},
            .status = 1,
            .err = "",
            .out = "Gone.spel: OpenSpellFile: File not found: Gone.spel\n"
                   "Folder.spel: OpenSpellFile: Path/File access error: Folder.spel is "
                   "a folder\n"
                   "Bad.spel: OpenSpellFile: Invalid File requested for Import\n"
                   "notes.txt: A file of an invalid type was requested to be opened\n"
                   "Short.spel: OpenSpellFile: Input past end of file: line 3 is missing\n"},
        FailureCase{.title = "ImportEachKindOfBadFile",
                    .args = {"import", "Gone.spel", "Folder.spel", "Bad.spel", "notes.txt"},
                    .status = 1,
                    .err = "Gone.spel: OpenSpellFile: File not found: Gone.spel; nothing "
                           "imported\n"
                           "Folder.spel: OpenSpellFile: Path/File access error: Folder.spel is "
                           "a folder; nothing imported\n"
                           "Bad.spel: OpenSpellFile: Invalid File requested for Import; nothing "
                           "imported\n"
                           "notes.txt: A file of an invalid type was requested to be opened; "
                           "nothing imported\n"},
        FailureCase{.title = "CardsOfAFileOfAnotherKind",
                    .args = {"cards", "notes.txt", "-o", "x.pdf"},
                    .status = 1,
                    .err = "notes.txt: A file of an invalid type was requested to be opened\n"},
        FailureCase{.title = "CardsOfABadFile",
                    .args = {"cards", "Bad.spel", "-o", "x.pdf"},
                    .status = 1,
                    .err = "Bad.spel: OpenSpellFile: Invalid File requested for Import\n"},
        FailureCase{.title = "CreateOverALibrary",
                    .args = {"create"},
                    .status = 1,
                    .err = "tw-library: \"%/Spells.mdb\" already exists; a new library is never "
                           "made over an existing file.\n"},
        FailureCase{.title = "CreateWithMissingSchools",
                    .args = {"create", "--schools", "none.txt"},
                    .status = 1,
                    .err = "tw-library: cannot read none.txt: No such file or directory\n",
                    .library = Library::Missing},
        FailureCase{.title = "ExportNoSuchSpellbook",
                    .args = {"export", "--spellbook", "Nobody", "-o", "x.sbok"},
                    .status = 1,
                    .err = "tw-library: The library holds no spellbook \"Nobody\".\n"},
        FailureCase{.title = "ExportSpellbookListingAMissingSpell",
                    .args = {"export", "--spellbook", "ashen book", "-o", "x.sbok"},
                    .status = 1,
                    .err = "tw-library: Spellbook \"Ashen Book\" lists spells the library does "
                           "not hold: \"Forgotten Spell\". Nothing was written; --skip-missing "
                           "leaves them out.\n"},
        FailureCase{.title = "CardsOfASpellbookListingAMissingSpell",
                    .args = {"cards", "--spellbook", "Ashen Book", "-o", "x.pdf"},
                    .status = 1,
                    .err = "tw-library: Spellbook \"Ashen Book\" lists spells the library does "
                           "not hold: \"Forgotten Spell\". Nothing was written; --skip-missing "
                           "leaves them out.\n"},
        FailureCase{
            .title = "ExportAValueThatWouldNotReadBack",
            .args = {"export", "-o", "x.spel"},
            .status = 1,
            .err =
                "tw-library: Spell \"Gloom Ward\", field range: holds \"|\" next to a field "
                "separator (\"||\"). Nothing was written; --lossy writes a stated replacement.\n"},
        // The last extension names the kind: the export gets as far as the writer.
        FailureCase{
            .title = "ExportToANameWithDots",
            .args = {"export", "-o", "x.v2.spel"},
            .status = 1,
            .err =
                "tw-library: Spell \"Gloom Ward\", field range: holds \"|\" next to a field "
                "separator (\"||\"). Nothing was written; --lossy writes a stated replacement.\n"},
        FailureCase{
            .title = "ExportIntoAMissingFolder",
            .args = {"export", "--lossy", "-o", "nowhere/x.spel"},
            .status = 1,
            .err = "tw-library: Cannot write \"nowhere/x.spel\": No such file or directory\n"},
        FailureCase{.title = "CopyIntoALibraryThatHoldsSpells",
                    .args = {"copy", "--from", "Spells.mdb", "--to", "Spells.mdb"},
                    .status = 1,
                    .err = "tw-library: The spell library %/Spells.mdb already holds spells or "
                           "spellbooks; a copy goes only into a library that holds none. Nothing "
                           "was copied; \"tw-library copy --merge\" imports into it instead.\n"},
        FailureCase{.title = "CardsOfNoSpells",
                    .args = {"cards", "--level", "9", "-o", "x.pdf"},
                    .status = 1,
                    .err = "tw-library: There are no spells to print.\n"},
        FailureCase{
            .title = "CopyFromAMissingLibrary",
            .args = {"copy", "--from", "None.mdb", "--to", "Spells.mdb"},
            .status = 1,
            .err = "tw-library: Cannot read the spell library %/None.mdb: " TW_NO_LIBRARY "\n"},
        FailureCase{
            .title = "CopyToAMissingLibrary",
            .args = {"copy", "--from", "Spells.mdb", "--to", "None.mdb", "--merge"},
            .status = 1,
            .err = "tw-library: Cannot merge into the spell library %/None.mdb: " TW_NO_LIBRARY
                   "\n"}),
    [](const auto& param) { return std::string(param.param.title); });

// Every command that opens the library says the same of one it cannot open.
INSTANTIATE_TEST_SUITE_P(
    UnopenedLibrary, Failures,
    ::testing::Values(
        FailureCase{.title = "SchoolsMissing",
                    .args = {"schools"},
                    .status = 1,
                    .err = "tw-library: " TW_NO_LIBRARY "\n",
                    .library = Library::Missing},
        FailureCase{.title = "ImportMissing",
                    .args = {"import", "Book.sbok"},
                    .status = 1,
                    .err = "tw-library: " TW_NO_LIBRARY "\n",
                    .library = Library::Missing},
        FailureCase{.title = "SpellsMissing",
                    .args = {"spells"},
                    .status = 1,
                    .err = "tw-library: " TW_NO_LIBRARY "\n",
                    .library = Library::Missing},
        FailureCase{.title = "SpellMissing",
                    .args = {"spell", "Gloom Ward"},
                    .status = 1,
                    .err = "tw-library: " TW_NO_LIBRARY "\n",
                    .library = Library::Missing},
        FailureCase{.title = "SpellbooksMissing",
                    .args = {"spellbooks"},
                    .status = 1,
                    .err = "tw-library: " TW_NO_LIBRARY "\n",
                    .library = Library::Missing},
        FailureCase{.title = "UpgradeMissing",
                    .args = {"upgrade"},
                    .status = 1,
                    .err = "tw-library: " TW_NO_LIBRARY "\n",
                    .library = Library::Missing},
        FailureCase{.title = "CardsMissing",
                    .args = {"cards", "--level", "1", "-o", "x.pdf"},
                    .status = 1,
                    .err = "tw-library: " TW_NO_LIBRARY "\n",
                    .library = Library::Missing},
        FailureCase{.title = "SchoolsWrongPassword",
                    .args = {"schools"},
                    .status = 1,
                    .err = "tw-library: " TW_UNREADABLE("Spells.mdb") "\n",
                    .library = Library::WrongPassword},
        FailureCase{.title = "ImportWrongPassword",
                    .args = {"import", "Book.sbok"},
                    .status = 1,
                    .err = "tw-library: " TW_UNREADABLE("Spells.mdb") "\n",
                    .library = Library::WrongPassword},
        FailureCase{.title = "SpellbooksWrongPassword",
                    .args = {"spellbooks"},
                    .status = 1,
                    .err = "tw-library: " TW_UNREADABLE("Spells.mdb") "\n",
                    .library = Library::WrongPassword},
        FailureCase{.title = "ExportWrongPassword",
                    .args = {"export", "-o", "x.spel"},
                    .status = 1,
                    .err = "tw-library: " TW_UNREADABLE("Spells.mdb") "\n",
                    .library = Library::WrongPassword},
        FailureCase{.title = "CopyWrongPassword",
                    .args = {"copy", "--from", "Spells.mdb", "--to", "Spells.mdb"},
                    .status = 1,
                    .err = "tw-library: Cannot read the spell library %/Spells.mdb: " TW_UNREADABLE(
                        "Spells.mdb") "\n",
                    .library = Library::WrongPassword},
        FailureCase{.title = "SchoolsPlainFile",
                    .args = {"schools"},
                    .status = 1,
                    .err = "tw-library: " TW_UNREADABLE("notes.txt") "\n",
                    .library = Library::PlainFile},
        FailureCase{.title = "SpellsPlainFile",
                    .args = {"spells"},
                    .status = 1,
                    .err = "tw-library: " TW_UNREADABLE("notes.txt") "\n",
                    .library = Library::PlainFile},
        FailureCase{.title = "SpellsNewer",
                    .args = {"spells"},
                    .status = 1,
                    .err = "tw-library: " TW_NEWER "\n",
                    .library = Library::Newer},
        FailureCase{.title = "ImportNewer",
                    .args = {"import", "Book.sbok"},
                    .status = 1,
                    .err = "tw-library: " TW_NEWER "\n",
                    .library = Library::Newer},
        FailureCase{.title = "UpgradeNewer",
                    .args = {"upgrade"},
                    .status = 1,
                    .err = "tw-library: " TW_NEWER "\n",
                    .library = Library::Newer}),
    [](const auto& param) { return std::string(param.param.title); });

// A server scheme in capitals is neither a file nor a server, and an address
// libpq cannot read is never quoted: its parts cannot be told from a password.
INSTANTIATE_TEST_SUITE_P(
    Addresses, Failures,
    ::testing::Values(
        FailureCase{.title = "MiscasedScheme",
                    .args = {"spells"},
                    .status = 1,
                    .err = "tw-library: The library \"POSTGRESQL://anna@127.0.0.1:1/db\" is not "
                           "opened: a server address starts with \"postgresql://\" or "
                           "\"postgres://\" in lower case, as libpq reads it. Write the scheme "
                           "so.\n",
                    .path = "POSTGRESQL://anna:Dragon?Fire9@127.0.0.1:1/db"},
        FailureCase{.title = "MiscasedSchemeCreate",
                    .args = {"create"},
                    .status = 1,
                    .err = "tw-library: The library \"Postgres://127.0.0.1:1/db\" is not "
                           "opened: a server address starts with \"postgresql://\" or "
                           "\"postgres://\" in lower case, as libpq reads it. Write the scheme "
                           "so.\n",
                    .path = "Postgres://127.0.0.1:1/db?password=Dragon%23Fire9"},
        FailureCase{.title = "UnreadableAddress",
                    .args = {"spells"},
                    .status = 1,
                    .err = "tw-library: Cannot connect to the spell library at postgresql://(an "
                           "address libpq cannot read): libpq cannot read the address. Check that "
                           "each percent sign is followed by two hexadecimal digits, that an IPv6 "
                           "address has both brackets and that each parameter is written "
                           "key=value.\n",
                    .path = "postgresql://anna:Dragon%zzFire9@127.0.0.1:1/db"}),
    [](const auto& param) { return std::string(param.param.title); });

// What stands where the library should be is named as what it is; a school
// list that is no file is refused before anything is made.
INSTANTIATE_TEST_SUITE_P(
    Paths, Failures,
    ::testing::Values(
        FailureCase{.title = "LibraryIsAFifo",
                    .args = {"spells"},
                    .status = 1,
                    .err = "tw-library: The spell library \"%/Pipe.mdb\" is a FIFO (named pipe), "
                           "not a file.\n",
                    .path = "Pipe.mdb"},
        FailureCase{
            .title = "LibraryIsADeviceBehindALink",
            .args = {"spells"},
            .status = 1,
            .err = "tw-library: The spell library \"%/Null.mdb\" is a device, not a file.\n",
            .path = "Null.mdb"},
        FailureCase{.title = "LibraryIsALinkToNothing",
                    .args = {"spells"},
                    .status = 1,
                    .err = "tw-library: The spell library \"%/Gone.mdb\" is a link to "
                           "\"%/Nowhere.mdb\", which does "
                           "not exist.\n",
                    .path = "Gone.mdb"},
        FailureCase{.title = "LibraryIsALoopOfLinks",
                    .args = {"spells"},
                    .status = 1,
                    .err = "tw-library: The spell library \"%/Loop.mdb\" cannot be reached: its "
                           "links lead round in a "
                           "loop.\n",
                    .path = "Loop.mdb"},
        FailureCase{.title = "SchoolsFromADevice",
                    .args = {"create", "--schools", "/dev/zero"},
                    .status = 1,
                    .err = "tw-library: cannot read /dev/zero: it is a device, not a file\n",
                    .library = Library::Missing},
        FailureCase{.title = "SchoolsFromAFolder",
                    .args = {"create", "--schools", "Folder.spel"},
                    .status = 1,
                    .err = "tw-library: cannot read Folder.spel: it is a folder\n",
                    .library = Library::Missing}),
    [](const auto& param) { return std::string(param.param.title); });

// Names a person gives (a library file's, a spellbook's, a spell's) come out
// exactly as given, whatever "%1", "%2B" or "%%" they hold and whatever
// numbers the message goes on to give.
TEST(OutsideText, ComesOutAsGiven) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList newer = {"%1.mdb", "Tome %2B.mdb", "100%%.mdb"};
    for (const QString& name : newer) {
        const LibrarySettings settings{dir.filePath(name), Password};
        LibraryFile::Create(settings, {"Abjuration"});
        LibraryFile::Open(settings)->Exec("PRAGMA user_version = 3");
    }
    const LibrarySettings books{dir.filePath("Books.mdb"), Password};
    LibraryFile::Create(books, {"Abjuration"});
    {
        const std::unique_ptr<DbConnection> db = LibraryFile::Open(books);
        db->Exec("INSERT INTO Spells (Name, Lvl) VALUES ('%2B', '1')");
        db->Exec("INSERT INTO SpellCasters (Spellbook) VALUES ('Tome %2')");
        db->Exec(
            "INSERT INTO Spellbook (Caster, SpellName) VALUES ('Tome %2', '%2B'), "
            "('Tome %2', '%1')");
    }
#define TW_NEWER_NAMED(name)                                                                   \
    "tw-library: The spell library \"@/" name                                                  \
    "\" is of version 3, made by a newer TW Viewer; this one knows library versions up to 2. " \
    "It was left unchanged: use it with the newer program.\n"
    const struct {
        const char* title;
        const char* library;
        QStringList args;
        int status;
        const char* err;  // "@" stands for the test's folder
        const char* out;
    } cases[] = {
        {"a newer library named %1", "%1.mdb", {"spells"}, 1, TW_NEWER_NAMED("%1.mdb"), ""},
        {"a newer library named with %2B",
         "Tome %2B.mdb",
         {"spells"},
         1,
         TW_NEWER_NAMED("Tome %2B.mdb"),
         ""},
        {"a newer library named with %%",
         "100%%.mdb",
         {"spells"},
         1,
         TW_NEWER_NAMED("100%%.mdb"),
         ""},
        {"a spellbook listing a missing spell",
         "Books.mdb",
         {"export", "--spellbook", "Tome %2", "-o", "Tome.sbok"},
         1,
         "tw-library: Spellbook \"Tome %2\" lists spells the library does not hold: \"%1\". "
         "Nothing was written; --skip-missing leaves them out.\n",
         ""},
        {"a spellbook written without its missing spell",
         "Books.mdb",
         {"export", "--spellbook", "Tome %2", "--skip-missing", "-o", "%2B.sbok"},
         0,
         "",
         "Wrote 1 spells of spellbook \"Tome %2\" to %2B.sbok\n"
         "Left out \"%1\": not in the library\n"},
    };
#undef TW_NEWER_NAMED
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TW_LIBRARY_PASSWORD", Password);
        env.remove("TW_LIBRARY");
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(TW_BIN_DIR "/tw-library"),
                QStringList{"--library", dir.filePath(c.library)} + c.args);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), c.status);
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()).toStdString(),
                  QString::fromUtf8(c.err).replace(u'@', dir.path()).toStdString());
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).toStdString(), c.out);
    }
}

// A password holding the characters that end other parts of a URI is left out
// of everything the program prints, whichever command prints the address.
TEST(Addresses, NoCommandPrintsThePassword) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* uri :
         {"postgresql://anna:Dragon?Fire9@127.0.0.1:1/db",
          "postgresql://anna:Dragon#Fire9@127.0.0.1:1/db",
          "postgresql://anna:Dragon:Fire9@127.0.0.1:1/db?sslmode=disable",
          "postgresql://127.0.0.1:1/db?password=Dragon%26Fire9&sslpassword=Fire9"}) {
        for (const char* command : {"spells", "create", "config", "import"}) {
            QProcess p;
            p.setWorkingDirectory(dir.path());
            QStringList args{"--library", QString::fromUtf8(uri), command};
            if (qstrcmp(command, "import") == 0) args << QStringLiteral(TW_EXAMPLES "/Arcane.spel");
            p.start(QStringLiteral(TW_BIN_DIR "/tw-library"), args);
            ASSERT_TRUE(p.waitForFinished(60000));
            const QByteArray printed = p.readAllStandardError() + p.readAllStandardOutput();
            EXPECT_FALSE(printed.contains("Fire9"))
                << uri << " " << command << ": " << printed.toStdString();
            EXPECT_TRUE(printed.contains("127.0.0.1:1/db"))
                << uri << " " << command << ": " << printed.toStdString();
        }
    }
}

// A connection string of libpq's keywords is no file name and no URI: every
// command refuses it with the URI it would be, and none prints its password,
// config included.
TEST(Addresses, AKeywordStringIsRefusedWithoutItsPassword) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString refused = QStringLiteral(
        "tw-library: The library is not opened: it is named by a connection string of keywords, "
        "and a library on a server is named by a URI, such as %1. Give the password in "
        "~/.pgpass, in PGPASSWORD or through a PGSERVICE entry.\n");
    struct Case {
        const char* title;
        const char* library;
        const char* uri;    // as the refusal suggests it
        const char* shown;  // as config shows the setting
    };
    const Case cases[] = {
        {"a plain password", "host=127.0.0.1 port=1 dbname=db user=anna password=Zq?w@e#r%tFire9;",
         "postgresql://anna@127.0.0.1:1/db", "user=anna dbname=db host=127.0.0.1 port=1"},
        {"a quoted password and a key's passphrase",
         "password='Dragon Fire9' dbname = 'my db' sslpassword=Fire9 host=127.0.0.1",
         "postgresql://127.0.0.1/my%20db", "dbname='my db' host=127.0.0.1"},
        {"a password alone", "password=Fire9", "postgresql://USER@HOST:PORT/DATABASE",
         "(a connection string of keywords)"},
    };
    for (const Case& c : cases) {
        for (const char* command : {"spells", "create", "import", "grant", "upgrade", "config"}) {
            SCOPED_TRACE(std::string(c.title) + ", " + command);
            QProcess p;
            p.setWorkingDirectory(dir.path());
            QStringList args{"--library", QString::fromUtf8(c.library), command};
            if (qstrcmp(command, "import") == 0) args << QStringLiteral(TW_EXAMPLES "/Arcane.spel");
            if (qstrcmp(command, "grant") == 0) args << QStringLiteral("bob") << "--read";
            p.start(QStringLiteral(TW_BIN_DIR "/tw-library"), args);
            ASSERT_TRUE(p.waitForFinished(60000));
            const QString err = QString::fromUtf8(p.readAllStandardError());
            const QString out = QString::fromUtf8(p.readAllStandardOutput());
            EXPECT_FALSE((err + out).contains(QLatin1String("Fire9"))) << (err + out).toStdString();
            if (qstrcmp(command, "config") == 0) {
                EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
                EXPECT_TRUE(out.startsWith(QStringLiteral("Library/Path=%1\n").arg(c.shown)))
                    << out.toStdString();
                EXPECT_TRUE(out.contains(QLatin1String("Library/Password not used")))
                    << out.toStdString();
            } else {
                EXPECT_EQ(p.exitCode(), 1);
                EXPECT_EQ(err, refused.arg(QString::fromUtf8(c.uri)));
                EXPECT_TRUE(out.isEmpty()) << out.toStdString();
            }
        }
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
        << "a file was made under the string's name";
}

// --help and --version answer on stdout and end with 0, whatever else is given.
TEST(HelpAndVersion, EndWithZero) {
    for (const QStringList& args :
         {QStringList{"--help"}, QStringList{"--version"}, QStringList{"import", "--help"},
          QStringList{"-h"}, QStringList{"-v"}}) {
        QProcess p;
        p.start(QStringLiteral(TW_BIN_DIR "/tw-library"), args);
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), 0) << args.join(' ').toStdString();
        EXPECT_EQ(p.readAllStandardError(), QByteArray()) << args.join(' ').toStdString();
        const bool version = args.first() == u"--version" || args.first() == u"-v";
        EXPECT_TRUE(out.startsWith(version ? "tw-library " : "Usage: ")) << out.toStdString();
    }
}

}  // namespace

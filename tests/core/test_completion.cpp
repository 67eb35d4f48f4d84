// SPDX-License-Identifier: GPL-3.0-or-later
// tw-library's completion scripts as the shells run them: the candidates a Tab
// offers, and that a library's schools are read only from a file, never by
// reaching a server.
#include "QStringPrinter.h"
#include "TestLibrary.h"
#include "cli/CommandTable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>

namespace {

// Built-in folder of the completion scripts: bash reads "tw-library" from it, zsh "_tw-library"
// and fish "tw-library.fish".
const QString ScriptFolder = QStringLiteral(TW_COMPLETIONS_DIR);
const QString Program = QStringLiteral(TW_BIN_DIR "/tw-library");
// The bash driver sources this when TW_BASH_COMPLETION names it, and the bash test run beside it
// is skipped where the file is absent.
const QString BashCompletionPackage = QStringLiteral("/usr/share/bash-completion/bash_completion");
const QStringList Schools{"Abjuration", "Enchantment Charm", "Evocation"};

// What a finished child process left: exitCode stays -1 when the process crashed rather than
// exiting.
struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program to its end with no time limit, so a shell that waits for input stalls the test.
// Both streams are read only after it finishes, as UTF-8.
Finished RunIn(const QString& folder, const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(-1);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Empty lines are dropped, so no output gives an empty list. The sort makes the shells' candidate
// order not matter.
QStringList SortedLines(const QString& text) {
    QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    lines.sort();
    return lines;
}

// A folder to complete in, holding files of every kind the commands take, a
// library file of three schools, and a tw-library first on PATH that notes
// each call before it runs the program that was built.
class CompletionFolder {
public:
    // The files cover each filter the scripts apply: a.spel and B.SBOK (the upper case tests the
    // extension match), notes.txt, which only create's --schools offers, and cards.pdf, which only
    // cards offers.
    CompletionFolder() : m_library({.schools = Schools}) {
        for (const char* name : {"a.spel", "B.SBOK", "notes.txt", "cards.pdf"}) {
            QFile file(m_folder.filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // A folder is offered beside the files wherever files are, so every file case lists "sub".
        EXPECT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("sub")));
        // The wrapper has the same name as the program, so a script that runs tw-library by name
        // through PATH reaches it.
        const QString wrapper = m_tools.filePath(QStringLiteral("tw-library"));
        QFile file(wrapper);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // "$*" joins the arguments with single spaces, so "schools --complete --library /t/lib" is
        // logged as one line and compared as text. The wrapper then execs the built program with
        // its arguments unchanged.
        file.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\nexec '%2' \"$@\"\n")
                       .arg(CallLog(), Program)
                       .toUtf8());
        file.close();
        // PATH lookup finds only files its owner can run.
        EXPECT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    }

    QString Path() const { return m_folder.path(); }
    // An empty file at that path in the folder, its folders made too.
    void Make(const char* path) const {
        // A null path is TabCase's default: the case makes no file.
        if (path == nullptr) return;
        const QString file = m_folder.filePath(QString::fromUtf8(path));
        EXPECT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile made(file);
        EXPECT_TRUE(made.open(QIODevice::WriteOnly));
    }
    // The path of the file that the TestLibrary holding Schools keeps its data in.
    QString LibraryFile() const { return m_library.Settings().path; }
    // Each call of tw-library so far, its arguments on a line; then forgets them.
    QStringList TakeCalls() const {
        // A log that was never written means no call was made, so the result is empty.
        QFile file(CallLog());
        if (!file.open(QIODevice::ReadOnly)) return {};
        const QStringList calls =
            QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // Removing the log means the next TakeCalls sees only calls made after this one.
        file.remove();
        return calls;
    }
    // "{lib}" as the library file, "{dir}" as the folder.
    QString Filled(const QString& text) const {
        // For example, "schools --complete --library {lib}" becomes that line with the test
        // library's path, which is how expected calls are compared with the logged ones.
        return QString(text)
            .replace(QStringLiteral("{lib}"), LibraryFile())
            .replace(QStringLiteral("{dir}"), Path());
    }
    // The wrapper's folder goes first on PATH so it shadows any installed tw-library. TW_LIBRARY
    // is the library in force, after its {lib} and {dir} are filled.
    QProcessEnvironment Environment(const QString& twLibrary) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"),
                           m_tools.path() + u':' + environment.value(QStringLiteral("PATH")));
        environment.insert(QStringLiteral("TW_LIBRARY"), Filled(twLibrary));
        return environment;
    }

private:
    // The log lives in the tools folder, not the completion folder, so it never shows up among the
    // file candidates.
    QString CallLog() const { return m_tools.filePath(QStringLiteral("calls")); }

    // Built first through the constructor's initializer. Both temporary folders are removed with
    // the object, so each CompletionFolder starts empty.
    TestLibrary m_library;
    QTemporaryDir m_folder;
    QTemporaryDir m_tools;
};

// --- bash --------------------------------------------------------------------

// Loads the script as bash-completion would, finds the function that
// `complete -p` names for tw-library and calls it as a Tab does.
const char* const BashDriver = R"bash(
[[ -n $TW_BASH_COMPLETION ]] && source "$TW_BASH_COMPLETION"
source "$1" || exit 3
shift
spec=$(complete -p tw-library) || exit 4
function=${spec##*-F }
function=${function%% *}
COMP_WORDS=(tw-library "$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE="${COMP_WORDS[*]}"
COMP_POINT=${#COMP_LINE}
"$function" tw-library "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}"
exit 0
)bash";

// One Tab press and what it must give. The same struct serves bash, zsh and fish, each reading
// words in its own way.
struct TabCase {
    const char* title;
    QStringList words;       // after the program's name, as bash splits them; the last is completed
    QStringList offered;     // sorted
    QStringList calls = {};  // of tw-library, in order
    // The TW_LIBRARY value, filled by CompletionFolder::Filled. A case can set it to a path that
    // does not exist, so that only a --library on the line can give schools.
    const char* twLibrary = "{lib}";
    // Made before the Tab, for example "postgresql:/h/x" to check that a URI which also names a
    // real file is still not read.
    const char* made = nullptr;  // a file made in the folder first
};

// Lets googletest print a failing case by its title instead of the struct's bytes.
void PrintTo(const TabCase& c, std::ostream* os) { *os << c.title; }

// "=" is a word of its own because bash splits "--format=" at the equals sign, as its
// COMP_WORDBREAKS does. An empty last word completes a new word. An empty calls list means the
// script must not run tw-library at all, while the last case expects a call that answers nothing.
const TabCase BashCases[] = {
    {"CommandsAtTheFirstWord", {"sp"}, {"spell", "spellbooks", "spells"}},
    {"CommandAfterAnOptionsValue", {"--library", "x.mdb", "ve"}, {"verify"}},
    {"OptionsBeforeTheCommand", {"--"}, {"--help", "--library", "--version"}},
    {"OptionsOfTheCommand", {"spells", "--f"}, {"--format"}},
    {"SearchAmongTheCommands", {"se"}, {"search"}},
    {"TextSearchOfSpells", {"spells", "--t"}, {"--text"}},
    {"OptionsOfExport", {"export", "--s"}, {"--school", "--skip-missing", "--spellbook"}},
    {"NoHiddenOption", {"schools", "--"}, {"--add", "--help", "--library"}},
    {"FormatsOfSpells", {"spells", "--format", ""}, {"csv", "json", "text"}},
    {"FormatsOfShowAfterEquals", {"show", "--format", "=", ""}, {"csv", "json"}},
    {"FormatOfSpellbooksBegun", {"spellbooks", "--format", "=", "j"}, {"json"}},
    {"DuplexEdges", {"cards", "--backs", "--duplex", "s"}, {"short"}},
    {"ImportTakesExchangeFiles", {"import", ""}, {"B.SBOK", "a.spel", "sub"}},
    {"ShowFileAfterAValue", {"show", "--format", "csv", ""}, {"B.SBOK", "a.spel", "sub"}},
    {"ExportWritesExchangeFiles", {"export", "-o", ""}, {"B.SBOK", "a.spel", "sub"}},
    {"CardsWriteAPdf", {"cards", "--output", ""}, {"cards.pdf", "sub"}},
    {"CreateReadsAnyFile", {"create", "--schools", "n"}, {"notes.txt"}},
    {"NoFileAfterTwoDashes", {"spells", "--", "--f"}, {}},
    {"SpellNamesAreTyped", {"spell", ""}, {}},
    {"SchoolsOfTheLibraryInForce",
     {"spells", "--school", ""},
     {"Abjuration", "Enchantment\\ Charm", "Evocation"},
     {"schools --complete"}},
    {"SchoolsBegunInAnyCase",
     {"spells", "--school", "e"},
     {"Enchantment\\ Charm", "Evocation"},
     {"schools --complete"}},
    {"SchoolsOfTheLibraryNamed",
     {"--library", "{lib}", "cards", "--school", "A"},
     {"Abjuration"},
     {"schools --complete --library {lib}"},
     "{dir}/none.mdb"},
    {"SchoolsOfTheLibraryNamedInQuotes",
     {"--library", "'{lib}'", "spells", "--school", "A"},
     {"Abjuration"},
     {"schools --complete --library {lib}"},
     "{dir}/none.mdb"},
    {"SchoolsOfTheLibraryNamedAfterEquals",
     {"export", "--library", "=", "{lib}", "--school", "Ev"},
     {"Evocation"},
     {"schools --complete --library {lib}"}},
    {"NoSchoolsOfAServerUri",
     {"--library", "postgresql://127.0.0.1:9/x", "spells", "--school", ""},
     {}},
    {"NoSchoolsOfAServerUriAfterEquals",
     {"spells", "--library", "=", "postgres://127.0.0.1:9/x", "--school", ""},
     {}},
    {"NoSchoolsOfAUriThatIsAFileToo",
     {"--library", "postgresql://h/x", "spells", "--school", ""},
     {},
     {},
     "{lib}",
     "postgresql:/h/x"},
    {"NoSchoolsOfAMiscasedUri", {"--library", "PostgreSQL://h/x", "spells", "--school", ""}, {}},
    {"NoSchoolsOfKeywords", {"--library", "'host=127.0.0.1 port=9'", "spells", "--school", ""}, {}},
    {"NoSchoolsOfAMissingFile", {"--library", "{dir}/none.mdb", "spells", "--school", ""}, {}},
    {"ALibraryOnAServerInForceAnswersNothing",
     {"spells", "--school", ""},
     {},
     {"schools --complete"},
     "postgresql://127.0.0.1:9/x"},
};

class BashTab : public ::testing::TestWithParam<TabCase> {
protected:
    // Without the bash-completion package, or with it loaded first as an
    // interactive shell has it.
    QStringList Offered(const CompletionFolder& folder, bool withPackage) {
        // Each case's TW_LIBRARY is set before the optional package, so both runs see the same
        // library.
        QProcessEnvironment environment =
            folder.Environment(QString::fromUtf8(GetParam().twLibrary));
        if (withPackage)
            environment.insert(QStringLiteral("TW_BASH_COMPLETION"), BashCompletionPackage);
        // --norc and --noprofile keep the user's startup files from adding completions. "driver"
        // becomes $0, the script path $1, and the words follow.
        QStringList arguments{
            QStringLiteral("--norc"), QStringLiteral("--noprofile"),
            QStringLiteral("-c"),     QString::fromLatin1(BashDriver),
            QStringLiteral("driver"), ScriptFolder + QStringLiteral("/tw-library")};
        // Filling happens per word, so "'{lib}'" keeps its quotes, which the script must strip
        // before it calls tw-library.
        for (const QString& word : GetParam().words) arguments.append(folder.Filled(word));
        const Finished run = RunIn(folder.Path(), QStringLiteral("bash"), arguments, environment);
        // The driver exits 3 when the script fails to source and 4 when it registers no completion
        // for tw-library. Any text on stderr fails the case too.
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.err, QString());
        return SortedLines(run.out);
    }

    // A fresh folder per run, so the package run and the plain run never share a call log or made
    // files.
    void Check(bool withPackage) {
        const CompletionFolder folder;
        folder.Make(GetParam().made);
        EXPECT_EQ(Offered(folder, withPackage), GetParam().offered);
        QStringList calls;
        for (const QString& call : GetParam().calls) calls.append(folder.Filled(call));
        EXPECT_EQ(folder.TakeCalls(), calls);
    }
};

TEST_P(BashTab, OffersTheCandidates) { Check(false); }

TEST_P(BashTab, OffersTheCandidatesBesideBashCompletion) {
    if (!QFileInfo::exists(BashCompletionPackage))
        GTEST_SKIP() << "the bash-completion package is not installed";
    Check(true);
}

// Each test is named after its case title, so titles must be unique and usable as googletest
// names.
INSTANTIATE_TEST_SUITE_P(Cases, BashTab, ::testing::ValuesIn(BashCases),
                         [](const auto& row) { return std::string(row.param.title); });

// Every command of the table is offered at the first word, whatever the table holds.
TEST(BashScript, OffersEveryCommand) {
    const CompletionFolder folder;
    // The empty last argument asks for the first word with nothing typed yet.
    const QString commands =
        RunIn(folder.Path(), QStringLiteral("bash"),
              {QStringLiteral("--norc"), QStringLiteral("-c"), QString::fromLatin1(BashDriver),
               QStringLiteral("driver"), ScriptFolder + QStringLiteral("/tw-library"), QString()},
              folder.Environment(QStringLiteral("{lib}")))
            .out;
    QStringList names;
    // Built from the command table itself, so a command added there and not to the script fails
    // this test.
    for (const Command& command : CommandTable::Commands())
        names.append(QString::fromLatin1(command.name));
    names.sort();
    EXPECT_EQ(SortedLines(commands), names);
    // Keeps an empty or cut-short table from matching an empty answer.
    EXPECT_GT(names.size(), 16);
}

// --- the schools a Tab asks for ------------------------------------------------

// A port on the loopback that listens and is never answered, to see whether
// anything connected to it.
class Listener {
public:
    // The socket is non-blocking, so accept returns at once. Port zero, left by the zeroed
    // address, lets the kernel pick a free port, which getsockname then reads back.
    Listener() {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        EXPECT_EQ(::bind(m_socket, reinterpret_cast<sockaddr*>(&address), size), 0);
        EXPECT_EQ(::listen(m_socket, 8), 0);
        EXPECT_EQ(::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size), 0);
        m_port = ntohs(address.sin_port);
    }
    // Copying is deleted so that only one object ever closes the socket.
    ~Listener() { ::close(m_socket); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int Port() const { return m_port; }
    // Whether a connection waits: the kernel has queued any made by now.
    bool WasConnected() const {
        // EAGAIN or EWOULDBLOCK means nothing is queued, so the answer is false. Any other failure
        // counts as a connection, which fails the test rather than hiding a problem.
        const int connection = ::accept(m_socket, nullptr, nullptr);
        if (connection < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
        ::close(connection);
        return true;
    }

private:
    int m_socket = -1;
    int m_port = 0;
};

struct AskCase {
    const char* title;
    // {port} is the Listener's port, so any connection to a server that the library names would be
    // noticed.
    const char* twLibrary;  // "{lib}", "{dir}", "{port}" filled in
    QStringList arguments;  // after "schools --complete"
    QString out;
};

void PrintTo(const AskCase& c, std::ostream* os) { *os << c.title; }

class SchoolsForCompletion : public ::testing::TestWithParam<AskCase> {};

// Runs the built program directly, not the wrapper, and checks four things: a clean exit, the
// exact stdout, no stderr, and no sign of a server or file being touched.
TEST_P(SchoolsForCompletion, ComeOnlyFromAFile) {
    const CompletionFolder folder;
    const Listener server;
    const auto filled = [&](const QString& text) {
        return folder.Filled(text).replace(QStringLiteral("{port}"),
                                           QString::number(server.Port()));
    };
    // Environment knows nothing of {port}, so TW_LIBRARY is set again through filled, which does.
    QProcessEnvironment environment = folder.Environment(QString());
    environment.insert(QStringLiteral("TW_LIBRARY"),
                       filled(QString::fromUtf8(GetParam().twLibrary)));
    QStringList arguments{QStringLiteral("schools"), QStringLiteral("--complete")};
    for (const QString& argument : GetParam().arguments) arguments.append(filled(argument));
    const Finished run = RunIn(folder.Path(), Program, arguments, environment);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, QString());
    // Checked only after the program has ended, so any connection it made is already queued.
    EXPECT_FALSE(server.WasConnected());
    // Asking a missing library file for its schools must not create that file.
    EXPECT_FALSE(QFileInfo::exists(folder.Path() + QStringLiteral("/none.mdb")));
}

// A missing file, a folder, a server URI and a keyword string each give empty output and exit 0,
// so a Tab simply offers nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchoolsForCompletion,
    ::testing::Values(
        AskCase{"LibraryFileInForce", "{lib}", {}, "Abjuration\nEnchantment Charm\nEvocation\n"},
        AskCase{"LibraryFileNamed",
                "{dir}/none.mdb",
                {"--library", "{lib}"},
                "Abjuration\nEnchantment Charm\nEvocation\n"},
        AskCase{"MissingFile", "{dir}/none.mdb", {}, ""}, AskCase{"Folder", "{dir}", {}, ""},
        AskCase{"ServerUriInForce", "postgresql://127.0.0.1:{port}/x", {}, ""},
        AskCase{"ServerUriNamed", "{lib}", {"--library", "postgres://127.0.0.1:{port}/x"}, ""},
        AskCase{"KeywordsInForce", "host=127.0.0.1 port={port} dbname=x", {}, ""}),
    [](const auto& row) { return std::string(row.param.title); });

// --complete with --add is a usage error: exit status 2 and the usage hint, with nothing on
// stdout.
TEST(SchoolsForCompletion, AddNothing) {
    const CompletionFolder folder;
    const Finished run = RunIn(folder.Path(), Program,
                               {QStringLiteral("schools"), QStringLiteral("--complete"),
                                QStringLiteral("--add"), QStringLiteral("Runes")},
                               folder.Environment(QStringLiteral("{lib}")));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, QStringLiteral("tw-library: --complete adds no school\n"
                                      "Try 'tw-library --help' for more information.\n"));
    EXPECT_EQ(run.out, QString());
}

// --- zsh and fish ----------------------------------------------------------------

bool HasShell(const QString& shell) { return !QStandardPaths::findExecutable(shell).isEmpty(); }

TEST(ZshScript, Loads) {
    if (!HasShell(QStringLiteral("zsh"))) GTEST_SKIP() << "zsh is not installed";
    const QString script = ScriptFolder + QStringLiteral("/_tw-library");
    // -n only parses the script, so a syntax error fails the test without running anything.
    const Finished run = RunIn(ScriptFolder, QStringLiteral("zsh"), {QStringLiteral("-n"), script},
                               QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, QString());
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // compinit autoloads a completion function for tw-library only when the file starts with this
    // exact line.
    EXPECT_EQ(file.readLine(), QByteArray("#compdef tw-library\n"));
}

// Types a command line and a Tab into an interactive zsh on a terminal of its
// own, with the script in its fpath, and prints each candidate zsh was given,
// as <<candidate>> on a line. Waits for marks zsh prints, never for a time.
const char* const ZshDriver = R"zsh(
zmodload zsh/zpty || exit 3
zpty z zsh -f -i
zpty -w z "PROMPT=''; fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w z 'compadd() {
    if (( $@[(I)-O] + $@[(I)-A] + $@[(I)-D] )); then builtin compadd "$@"; return; fi
    local -a hits
    builtin compadd -A hits "$@"
    print -rl -- "" "<<"${^hits}">>"
    builtin compadd "$@"
}'
zpty -w z "print -- __STA''RT__"
zpty -r z skipped '*__START__*'
zpty -w -n z "$2"$'\t'
zpty -w z $'\C-u'"print -- __EN''D__"
zpty -r z out '*__END__*'
zpty -d z
print -rl -- ${(M)${(f)out//$'\r'/}:#\<\<*}
)zsh";

// Each case is one typed line including the program name, split by zsh itself. A trailing space
// starts a new empty word, and "--format=" stays one word.
const TabCase ZshCases[] = {
    {"CommandsAtTheFirstWord", {"tw-library sp"}, {"spell", "spellbooks", "spells"}},
    {"CommandAfterAnOptionsValue", {"tw-library --library x.mdb ve"}, {"verify"}},
    {"OptionsOfTheCommand",
     {"tw-library export --s"},
     {"--school", "--skip-missing", "--spellbook"}},
    {"FormatsOfShow", {"tw-library show --format="}, {"csv", "json"}},
    {"FormatsAfterTheLibrary",
     {"tw-library spells --library x --format "},
     {"csv", "json", "text"}},
    {"ImportTakesExchangeFiles", {"tw-library import "}, {"B.SBOK", "a.spel", "sub"}},
    {"CardsWriteAPdf", {"tw-library cards -o "}, {"cards.pdf", "sub"}},
    {"SchoolsOfTheLibraryInForce",
     {"tw-library spells --school E"},
     {"Enchantment\\ Charm", "Evocation"},
     {"schools --complete"}},
    {"SchoolsOfTheLibraryNamedBeforeTheCommand",
     {"tw-library --library {lib} export --school A"},
     {"Abjuration"},
     {"schools --complete --library {lib}"},
     "{dir}/none.mdb"},
    {"SchoolsOfTheLibraryNamedAfterTheCommand",
     {"tw-library cards --library={lib} --school A"},
     {"Abjuration"},
     {"schools --complete --library {lib}"},
     "{dir}/none.mdb"},
    {"NoSchoolsOfAServerUri",
     {"tw-library --library postgresql://127.0.0.1:9/x spells --school "},
     {}},
    {"NoSchoolsOfAUriThatIsAFileToo",
     {"tw-library spells --library postgresql://h/x --school "},
     {},
     {},
     "{lib}",
     "postgresql:/h/x"},
};

class ZshTab : public ::testing::TestWithParam<TabCase> {};

TEST_P(ZshTab, OffersTheCandidates) {
    if (!HasShell(QStringLiteral("zsh"))) GTEST_SKIP() << "zsh is not installed";
    const CompletionFolder folder;
    folder.Make(GetParam().made);
    // -f skips the user's startup files. The driver takes the script folder as $1, to add to
    // fpath, and the typed line as $2.
    const Finished run =
        RunIn(folder.Path(), QStringLiteral("zsh"),
              {QStringLiteral("-f"), QStringLiteral("-c"), QString::fromLatin1(ZshDriver),
               QStringLiteral("driver"), ScriptFolder, folder.Filled(GetParam().words.first())},
              folder.Environment(QString::fromUtf8(GetParam().twLibrary)));
    // The driver exits 3 when zsh lacks the zpty module, and the case is then skipped rather than
    // failed.
    if (run.exitCode == 3) GTEST_SKIP() << "zsh has no zsh/zpty module";
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList offered;
    // Strips the "<<" and ">>" marks: "<<csv>>" has size 7, so mid(2, 3) gives "csv".
    for (const QString& line : SortedLines(run.out)) offered.append(line.mid(2, line.size() - 4));
    EXPECT_EQ(offered, GetParam().offered);
    QStringList calls;
    for (const QString& call : GetParam().calls) calls.append(folder.Filled(call));
    EXPECT_EQ(folder.TakeCalls(), calls);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZshTab, ::testing::ValuesIn(ZshCases),
                         [](const auto& row) { return std::string(row.param.title); });

TEST(FishScript, Loads) {
    if (!HasShell(QStringLiteral("fish"))) GTEST_SKIP() << "fish is not installed";
    const Finished run =
        RunIn(ScriptFolder, QStringLiteral("fish"),
              {QStringLiteral("--no-execute"), ScriptFolder + QStringLiteral("/tw-library.fish")},
              QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, QString());
}

// fish's own completion of a command line: the candidates without their
// descriptions.
const TabCase FishCases[] = {
    {"CommandsAtTheFirstWord", {"tw-library sp"}, {"spell", "spellbooks", "spells"}},
    {"CommandAfterAnOptionsValue", {"tw-library --library x.mdb ve"}, {"verify"}},
    {"FormatsOfSpells", {"tw-library spells --format "}, {"csv", "json", "text"}},
    {"FormatsOfShow", {"tw-library show --format "}, {"csv", "json"}},
    {"ImportTakesExchangeFiles", {"tw-library import "}, {"B.SBOK", "a.spel", "sub/"}},
    {"CardsWriteAPdf", {"tw-library cards -o "}, {"cards.pdf", "sub/"}},
    {"SchoolsOfTheLibraryInForce",
     {"tw-library spells --school E"},
     {"Enchantment Charm", "Evocation"},
     {"schools --complete"}},
    {"SchoolsOfTheLibraryNamed",
     {"tw-library --library {lib} export --school A"},
     {"Abjuration"},
     {"schools --complete --library {lib}"},
     "{dir}/none.mdb"},
    {"NoSchoolsOfAServerUri",
     {"tw-library --library postgresql://127.0.0.1:9/x spells --school "},
     {}},
    {"NoSchoolsOfKeywords", {"tw-library --library 'host=h port=9' spells --school "}, {}},
    {"NoSchoolsOfAUriThatIsAFileToo",
     {"tw-library --library postgresql://h/x spells --school "},
     {},
     {},
     "{lib}",
     "postgresql:/h/x"},
};

class FishTab : public ::testing::TestWithParam<TabCase> {};

TEST_P(FishTab, OffersTheCandidates) {
    if (!HasShell(QStringLiteral("fish"))) GTEST_SKIP() << "fish is not installed";
    const CompletionFolder folder;
    folder.Make(GetParam().made);
    const QString line = folder.Filled(GetParam().words.first());
    // Fish reads and writes its config and data under the XDG folders, so pointing them at a
    // temporary home keeps the user's setup out of the result.
    QTemporaryDir home;
    QProcessEnvironment environment = folder.Environment(QString::fromUtf8(GetParam().twLibrary));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    // Passing the line through the environment stops fish from parsing it as code, and complete -C
    // receives it as a single argument.
    environment.insert(QStringLiteral("TW_LINE"), line);
    const Finished run = RunIn(folder.Path(), QStringLiteral("fish"),
                               {QStringLiteral("--no-config"), QStringLiteral("-c"),
                                QStringLiteral("source $argv[1]; complete -C $TW_LINE"),
                                ScriptFolder + QStringLiteral("/tw-library.fish")},
                               environment);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QString());
    QStringList offered;
    for (const QString& candidate : SortedLines(run.out))
        offered.append(candidate.section(u'\t', 0, 0));
    EXPECT_EQ(offered, GetParam().offered);
    QStringList calls;
    for (const QString& call : GetParam().calls) calls.append(folder.Filled(call));
    EXPECT_EQ(folder.TakeCalls(), calls);
}

INSTANTIATE_TEST_SUITE_P(Cases, FishTab, ::testing::ValuesIn(FishCases),
                         [](const auto& row) { return std::string(row.param.title); });

}  // namespace

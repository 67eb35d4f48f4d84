// SPDX-License-Identifier: GPL-3.0-or-later
// tw-library's command line as the command table makes it: which options go
// with which command, the order its usage errors are found in, and --help.
#include "cli/CommandLine.h"
#include "model/Version.h"

#include "QStringPrinter.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

namespace {

QString Describe(const QStringList& args) { return args.join(u' '); }

std::optional<QString> MisuseOf(const QStringList& args) {
    return CommandLine(QStringList{QStringLiteral("tw-library")} + args).Misuse();
}

// Every command with FILEs enough for it, so that only its options decide.
const struct {
    const char* name;
    QStringList files;
} Commands[] = {
    {"show", {"a.spel"}},   {"check", {"a.spel"}}, {"create", {}},
    {"import", {"a.sbok"}}, {"schools", {}},       {"copy", {}},
    {"config", {}},         {"spells", {}},        {"spellbooks", {}},
    {"export", {}},         {"cards", {}},         {"grant", {"anna"}},
    {"revoke", {"anna"}},   {"upgrade", {}},       {"spell", {"Gloom Ward"}},
    {"verify", {}},         {"diff", {"a.spel"}},  {"search", {"fire"}},
};

// Each option as given on a command line, and the commands that take it.
const struct {
    QStringList given;
    QString name;
    QStringList owners;  // empty: every command
} Options[] = {
    {{"--format", "json"}, "format", {"show", "diff", "spells", "search", "spellbooks"}},
    {{"--name", "x"}, "name", {"spells", "search", "export", "cards"}},
    {{"--school", "x"}, "school", {"spells", "search", "export", "cards"}},
    {{"--level", "1"}, "level", {"spells", "search", "export", "cards"}},
    {{"--caster", "x"}, "caster", {"spells", "search", "export", "cards"}},
    {{"--text", "x"}, "text", {"spells", "export", "cards"}},
    {{"--spellbook", "x"}, "spellbook", {"spells", "export", "cards"}},
    {{"-o", "x.pdf"}, "output", {"export", "cards"}},
    {{"--output", "x.pdf"}, "output", {"export", "cards"}},
    {{"--lossy"}, "lossy", {"export"}},
    {{"--skip-missing"}, "skip-missing", {"export", "cards"}},
    {{"--backs"}, "backs", {"cards"}},
    {{"--duplex", "short"}, "duplex", {"cards"}},
    {{"--page", "a4"}, "page", {"cards"}},
    {{"--card-size", "large"}, "card-size", {"cards"}},
    {{"--printer", "x"}, "printer", {"cards"}},
    {{"--schools", "x"}, "schools", {"create"}},
    {{"--no-replace-list"}, "no-replace-list", {"import"}},
    {{"--no-replace-details"}, "no-replace-details", {"import"}},
    {{"--no-overwrite"}, "no-overwrite", {"import"}},
    {{"--from", "x"}, "from", {"copy"}},
    {{"--to", "x"}, "to", {"copy"}},
    {{"--merge"}, "merge", {"copy"}},
    {{"--read"}, "read", {"grant"}},
    {{"--write"}, "write", {"grant"}},
    {{"--add", "Evocation"}, "add", {"schools"}},
    {{"--complete"}, "complete", {"schools"}},
    {{"--library", "x"}, "library", {}},
};

TEST(TwLibraryCommandLine, EachOptionBelongsToItsCommands) {
    for (const auto& command : Commands) {
        for (const auto& option : Options) {
            const QStringList args = QStringList{command.name} + option.given + command.files;
            const bool taken = option.owners.isEmpty() || option.owners.contains(command.name);
            const std::optional<QString> misuse = MisuseOf(args);
            if (taken) {
                EXPECT_EQ(misuse, std::nullopt) << Describe(args).toStdString();
            } else {
                EXPECT_EQ(misuse, QStringLiteral("--%1 belongs to %2")
                                      .arg(option.name, option.owners.join(QStringLiteral(", "))))
                    << Describe(args).toStdString();
            }
        }
    }
}

// A command line with several faults is refused for the first of: no command,
// an option of other commands, an unknown command, the number of FILEs. Of
// several misplaced options the one reported is the same whatever their order
// on the command line.
TEST(TwLibraryCommandLine, TheFirstFaultIsReported) {
    const struct {
        QStringList args;
        std::optional<QString> misuse;
    } cases[] = {
        {{}, "no command given"},
        {{"--library", "x"}, "no command given"},
        {{"frob"}, "unknown command 'frob'"},
        {{"frob", "--merge"}, "--merge belongs to copy"},
        {{"schools", "--name", "x", "--merge"}, "--merge belongs to copy"},
        {{"schools", "--merge", "--name", "x"}, "--merge belongs to copy"},
        {{"schools", "--page", "a4", "--lossy"}, "--lossy belongs to export"},
        {{"spells", "--format", "csv", "--schools", "x"}, "--schools belongs to create"},
        {{"copy", "z", "--lossy"}, "--lossy belongs to export"},
        {{"show"}, "show takes exactly one FILE"},
        {{"show", "a.spel", "b.spel"}, "show takes exactly one FILE"},
        {{"check"}, "check needs at least one FILE"},
        {{"import"}, "import needs at least one FILE"},
        {{"check", "a.spel", "b.sbok"}, std::nullopt},
        {{"cards"}, std::nullopt},
        {{"cards", "a.spel"}, std::nullopt},
        {{"cards", "a.spel", "b.sbok"}, "cards takes at most one FILE"},
        {{"config", "x"}, "config takes no FILE"},
        {{"spells", "--", "--name"}, "spells takes no FILE"},
        {{"Schools"}, "unknown command 'Schools'"},
        {{"grant", "--read"}, "grant takes exactly one ROLE"},
        {{"revoke", "anna", "bob"}, "revoke takes exactly one ROLE"},
        {{"upgrade", "x"}, "upgrade takes no FILE"},
        {{"verify", "x"}, "verify takes no FILE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MisuseOf(c.args), c.misuse) << Describe(c.args).toStdString();
    }
}

// The Commands block of --help names every command, each usage line in its
// place; the paragraphs after it name none.
TEST(TwLibraryCommandLine, HelpListsEveryCommandInOneBlock) {
    const QString help = CommandLine::Description();
    const qsizetype start = help.indexOf(QStringLiteral("Commands:\n"));
    const qsizetype end = help.indexOf(QStringLiteral("\nFILTERS:"));
    ASSERT_TRUE(start >= 0 && end > start) << help.toStdString();
    const QRegularExpression commandLine(QStringLiteral("^  ([a-z]+)"),
                                         QRegularExpression::MultilineOption);
    QStringList listed;
    for (const auto& match : commandLine.globalMatch(help.sliced(start, end - start))) {
        listed.append(match.captured(1));
    }
    EXPECT_EQ(listed, (QStringList{"show",       "check",   "create", "diff",   "import", "schools",
                                   "schools",    "copy",    "config", "spells", "search", "spell",
                                   "spellbooks", "export",  "export", "cards",  "cards",  "grant",
                                   "revoke",     "upgrade", "verify"}));
    EXPECT_FALSE(commandLine.match(help.sliced(end)).hasMatch()) << help.toStdString();
    // Texts line up: beside a synopsis that leaves room, else on its own lines.
    EXPECT_TRUE(
        help.contains(QStringLiteral("\n  spellbooks [--format text|json] list the stored "
                                     "spellbooks\n")));
    EXPECT_TRUE(help.contains(QStringLiteral(
        "\n  spells [FILTERS | --spellbook NAME] [--format text|json|csv]\n"
        "                                  list the stored spells, ordered by name (by how\n")));
}

// --help lists every option of the table but the one shell completion uses.
TEST(TwLibraryCommandLine, HelpLeavesOutTheCompletionSwitch) {
    QProcess process;
    process.start(QStringLiteral(TW_BIN_DIR "/tw-library"), {QStringLiteral("--help")});
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString help = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(help.contains(QStringLiteral("  --add ")));
    EXPECT_TRUE(help.contains(QStringLiteral("  --merge ")));
    EXPECT_FALSE(help.contains(QStringLiteral("--complete"))) << help.toStdString();
}

// --version gives the version the build was made with.
TEST(TwLibraryCommandLine, VersionIsTheBuildsVersion) {
    QProcess process;
    process.start(QStringLiteral(TW_BIN_DIR "/tw-library"), {QStringLiteral("--version")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.readAllStandardOutput(), QByteArray("tw-library " TW_VERSION "\n"));
}

}  // namespace

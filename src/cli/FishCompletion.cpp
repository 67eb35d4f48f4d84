// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/FishCompletion.h"

#include "cli/CommandTable.h"
#include "cli/CompletionFacts.h"

#include <QStringList>

#include <utility>

namespace {

using namespace CompletionFacts;

// The script's fixed part has two markers that Script fills in. @VALUED@ becomes the switch case
// whose words take the next token as a value, so that token is skipped. @LINES@ becomes the
// table-driven complete lines. --help and --version are written here directly.
const char* const Frame = R"fish(# fish completion for tw-library
# Written from tw-library's command table when the program was built.

# The command given so far, skipping the values of the options before it.
function __tw_library_command
    set -l tokens (commandline -opc)
    set -e tokens[1]
    set -l skip 0
    for token in $tokens
        if test $skip = 1
            set skip 0
            continue
        end
        switch $token
            case @VALUED@
                set skip 1
            case '-*'
            case '*'
                echo $token
                return 0
        end
    end
    return 1
end

# Whether the command given is one of those named.
function __tw_library_in
    set -l command (__tw_library_command); or return 1
    contains -- $command $argv
end

# Folders, and the files ending in one of the endings named, in any letter case.
function __tw_library_files
    set -l token (commandline -ct)
    for path in $token*
        if test -d "$path"
            echo $path/
            continue
        end
        for ending in $argv
            if string match -qi -- "*.$ending" $path
                echo $path
                break
            end
        end
    end
end

# The schools of the library a command would use, or none when that library
# may be on a server: a server is never reached at a Tab. Given --library,
# only a plain file is asked about; otherwise tw-library itself answers for
# the library in force, and only from a file.
function __tw_library_schools
    set -l tokens (commandline -opc)
    set -l library
    for i in (seq 2 (count $tokens))
        switch $tokens[$i]
            case --library
                set -q tokens[(math $i + 1)]; and set library $tokens[(math $i + 1)]
            case '--library=*'
                set library (string replace -- --library= '' $tokens[$i])
        end
    end
    if set -q library[1]
        string match -q -- '~/*' $library; and set library $HOME/(string sub -s 3 -- $library)
        string match -q -- '*://*' $library; and return
        string match -q -- '*=*' $library; and return
        test -f "$library"; or return
        timeout 2 tw-library schools --complete --library $library 2>/dev/null
    else
        timeout 2 tw-library schools --complete 2>/dev/null
    end
end

complete -c tw-library -f
complete -c tw-library -l help -d 'Displays help on commandline options.'
complete -c tw-library -n 'not __tw_library_command' -l version -d 'Displays version information.'
@LINES@)fish";

// A text inside single quotes.
QString Quoted(const QString& text) {
    // Backslashes are doubled before quotes are escaped, so the backslash added before a quote is
    // not doubled again. For example, it's becomes 'it\'s'.
    return u'\'' +
           QString(text)
               .replace(u'\\', QStringLiteral("\\\\"))
               .replace(u'\'', QStringLiteral("\\'")) +
           u'\'';
}

// complete's flags for what the option's value is.
QString ValueFlags(const Offering& offering) {
    // -x makes the option require a value and offer no files, while -r -F requires a value and
    // offers files. -a gives the candidates, either a fixed list or a function run at Tab.
    const QStringList words = Words(offering);
    switch (offering.offer) {
        case Offer::Nothing:
            return QStringLiteral(" -x");
        case Offer::Files:
            // Files with no endings named offer any file. With endings, __tw_library_files filters
            // by them, for example "(__tw_library_files spel sbok)".
            if (words.isEmpty()) return QStringLiteral(" -r -F");
            return QStringLiteral(" -x -a ") +
                   Quoted(QStringLiteral("(__tw_library_files %1)").arg(words.join(u' ')));
        case Offer::Library:
            return QStringLiteral(" -r -F");
        case Offer::School:
            // Schools are asked for at Tab time through __tw_library_schools, which may offer
            // none.
            return QStringLiteral(" -x -a '(__tw_library_schools)'");
        case Offer::Words:
            return QStringLiteral(" -x -a ") + Quoted(words.join(u' '));
    }
    // Reached only by an offer value outside the cases above.
    return QStringLiteral(" -x");
}

// complete's flags for what a command's arguments are; none for free text.
QString ArgumentFlags(const Offering& offering) {
    // Arguments reuse the value flags with " -x" removed, since a command's arguments are not an
    // option's value. For example, " -x -a 'json csv'" becomes " -a 'json csv'".
    switch (offering.offer) {
        case Offer::Nothing:
            // Free-text arguments get empty flags, and Lines then writes no line for that command.
            return QString();
        case Offer::Files:
            if (Words(offering).isEmpty()) return QStringLiteral(" -F");
            return ValueFlags(offering).replace(QStringLiteral(" -x"), QString());
        case Offer::Library:
            return QStringLiteral(" -F");
        case Offer::School:
        case Offer::Words:
            return ValueFlags(offering).replace(QStringLiteral(" -x"), QString());
    }
    return QString();
}

// An empty condition makes the line apply at any point; otherwise it goes in as a quoted -n test.
// The short form is added only when one exists, and value flags only when the option takes a
// value.
QString OptionLine(const QString& condition, Option option, const Offering& offering) {
    const OptionFacts& facts = CommandTable::Facts(option);
    QString line = QStringLiteral("complete -c tw-library");
    if (!condition.isEmpty()) line += QStringLiteral(" -n ") + Quoted(condition);
    line += QStringLiteral(" -l ") + QString::fromLatin1(facts.name);
    if (facts.shortName != 0) line += QStringLiteral(" -s ") + QLatin1Char(facts.shortName);
    if (TakesValue(option)) line += ValueFlags(offering);
    return line + QStringLiteral(" -d ") + Quoted(QString::fromLatin1(facts.description)) + u'\n';
}

// The commands named, as the condition that one of them is given.
QString Among(const QStringList& commands) {
    // For example, show and check give "__tw_library_in show check".
    return QStringLiteral("__tw_library_in ") + commands.join(u' ');
}

QString Lines() {
    QString lines;
    for (const Command& command : CommandTable::Commands()) {
        // Command names are offered only while no command has been given yet.
        lines +=
            QStringLiteral("complete -c tw-library -n 'not __tw_library_command' -a %1 -d %2\n")
                .arg(QString::fromLatin1(command.name), Quoted(Summary(command)));
    }
    // Global options get no condition, so they are offered whatever command is given.
    for (const Option option : Global())
        lines += OptionLine(QString(), option, CommandTable::Facts(option).value);
    // An option once for each offering of it, for the commands that share it.
    for (const OptionFacts& facts : CommandTable::Options()) {
        if (facts.hidden) continue;
        // Commands whose value flags for this option are the same share one complete line, and
        // groups keep the order in which their flags first appear.
        std::vector<std::pair<QString, QStringList>> groups;  // flags, commands
        for (const Command& command : CommandTable::Commands()) {
            if (!command.Takes(facts.option)) continue;
            const QString flags = ValueFlags(command.ValueOffer(facts.option));
            auto group = std::ranges::find(groups, flags, &std::pair<QString, QStringList>::first);
            if (group == groups.end()) {
                groups.emplace_back(flags, QStringList{QString::fromLatin1(command.name)});
            } else {
                group->second.append(QString::fromLatin1(command.name));
            }
        }
        for (const auto& [flags, commands] : groups) {
            // Every command in a group has the same flags, so the first one's offering stands for
            // the whole group. Find gets it back by the name just taken from Commands().
            const Command* first = CommandTable::Find(commands.first());
            lines += OptionLine(Among(commands), facts.option, first->ValueOffer(facts.option));
        }
    }
    // A command's arguments, for the commands that share what they are.
    std::vector<std::pair<QString, QStringList>> arguments;  // flags, commands
    for (const Command& command : CommandTable::Commands()) {
        const QString flags = ArgumentFlags(command.arguments);
        // A command that takes no files, or whose arguments offer nothing, gets no argument line.
        if (command.files == FileCount::None || flags.isEmpty()) continue;
        auto group = std::ranges::find(arguments, flags, &std::pair<QString, QStringList>::first);
        if (group == arguments.end()) {
            arguments.emplace_back(flags, QStringList{QString::fromLatin1(command.name)});
        } else {
            group->second.append(QString::fromLatin1(command.name));
        }
    }
    for (const auto& [flags, commands] : arguments) {
        lines +=
            QStringLiteral("complete -c tw-library -n %1%2\n").arg(Quoted(Among(commands)), flags);
    }
    return lines;
}

// The options whose value is the next word, as a switch's cases.
QString Valued() {
    // Both spellings of every value-taking option are listed, hidden ones included, so the word
    // after any of them is skipped when finding the command.
    QStringList names;
    for (const OptionFacts& facts : CommandTable::Options()) {
        if (!TakesValue(facts.option)) continue;
        names.append(LongName(facts.option));
        if (facts.shortName != 0) names.append(ShortName(facts.option));
    }
    return names.join(u' ');
}

}  // namespace

namespace FishCompletion {

QString Script() {
    // Each marker appears once in Frame, so each replace fills exactly one place.
    return QString::fromLatin1(Frame)
        .replace(QStringLiteral("@VALUED@"), Valued())
        .replace(QStringLiteral("@LINES@"), Lines());
}

}  // namespace FishCompletion

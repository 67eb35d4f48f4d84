// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BashCompletion.h"

#include "cli/CommandTable.h"
#include "cli/CompletionFacts.h"

#include <QStringList>

namespace {

using namespace CompletionFacts;

// The script around what the table gives; each @NAME@ is filled in below.
const char* const Frame = R"bash(# bash completion for tw-library
# Written from tw-library's command table when the program was built.

# The schools of the library a command would use, one a line, or nothing when
# that library may be on a server: a server is never reached at a Tab. Given
# --library, only a plain file is asked about; otherwise tw-library itself
# answers for the library in force, and only from a file.
_tw_library_schools() {
    local library=$1
    if [[ -n $library ]]; then
        # The word as typed: its quotes go, nothing in it is expanded.
        case $library in
        \'*\' | \"*\") library=${library:1:-1} ;;
        *) library=${library//\\/} ;;
        esac
        [[ $library == "~/"* ]] && library=$HOME/${library#"~/"}
        case $library in
        *://* | *=*) return ;;
        esac
        [[ -f $library ]] || return
        timeout 2 tw-library schools --complete --library "$library" 2>/dev/null
    else
        timeout 2 tw-library schools --complete 2>/dev/null
    fi
}

# $1 the word so far, $2 the --library given: the schools it begins, quoted
# for the command line, in any letter case as --school matches them.
_tw_library_school() {
    local school quoted
    while IFS= read -r school; do
        printf -v quoted %q "$school"
        [[ ${quoted,,} == "${1,,}"* ]] && COMPREPLY+=("$quoted")
    done < <(_tw_library_schools "$2")
}

# $1 the word so far, then the endings (none: any file): folders, and the
# files that end in one of them in any letter case.
_tw_library_files() {
    local cur=$1 path ending
    shift
    compopt -o filenames 2>/dev/null
    local -a paths
    mapfile -t paths < <(compgen -f -- "$cur")
    for path in "${paths[@]}"; do
        if [[ -d $path || $# -eq 0 ]]; then
            COMPREPLY+=("$path")
            continue
        fi
        for ending; do
            if [[ ${path,,} == *."$ending" ]]; then
                COMPREPLY+=("$path")
                break
            fi
        done
    done
}

# $1 the word so far, then the words it may be.
_tw_library_words() {
    local cur=$1
    shift
    mapfile -t COMPREPLY < <(compgen -W "$*" -- "$cur")
}

_tw_library() {
    COMPREPLY=()
    # bash splits --option=value at the '='; join it again.
    local -a words=()
    local word join=
    local -i i
    for ((i = 0; i <= COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -n $join ]]; then
            words[-1]+=$word
            join=
        elif [[ $word == = && ${words[-1]} == --* && ${words[-1]} != *=* ]]; then
            words[-1]+==
            join=1
        else
            words+=("$word")
        fi
    done
    local cur=${words[-1]} command= library= expect= ended=
    for ((i = 1; i < ${#words[@]} - 1; i++)); do
        word=${words[i]}
        if [[ -n $expect ]]; then
            [[ $expect == --library ]] && library=$word
            expect=
        elif [[ -n $ended || $word != -* || $word == - ]]; then
            [[ -z $command ]] && command=$word
        elif [[ $word == -- ]]; then
            ended=1
        elif [[ $word == --library=* ]]; then
            library=${word#*=}
        elif [[ $word != *=* ]]; then
            case $word in
@EXPECT@            esac
        fi
    done

    local option=$expect
    if [[ -z $option && -z $ended && $cur == --*=* ]]; then
        option=${cur%%=*}
        cur=${cur#*=}
    fi
    if [[ -n $option ]]; then
        case $command:$option in
@VALUES@        esac
        return 0
    fi

    if [[ -z $ended && $cur == -* ]]; then
        local options=
        case $command in
@OPTIONS@        esac
        _tw_library_words "$cur" $options
        return 0
    fi

    if [[ -z $command ]]; then
        _tw_library_words "$cur" @COMMANDS@
        return 0
    fi
    case $command in
@ARGUMENTS@    esac
    return 0
}

complete -F _tw_library tw-library
)bash";

// Four blanks per depth, ended with a newline; depth 2 gives eight blanks.
QString Indented(int depth, const QString& line) { return QString(depth * 4, u' ') + line + u'\n'; }

// The call that offers what an offering holds for the word so far.
QString OfferCall(const Offering& offering) {
    // For Files the joined words are the endings to keep, for Words the choices; the other offers
    // ignore them.
    const QString words = Words(offering).join(u' ');
    switch (offering.offer) {
        case Offer::Nothing:
            return QString();
        case Offer::Files:
            return QStringLiteral("_tw_library_files \"$cur\" ") + words;
        // No endings follow, so _tw_library_files offers every file and folder.
        case Offer::Library:
            return QStringLiteral("_tw_library_files \"$cur\"");
        case Offer::School:
            // $library is what the script's word loop took from a --library option, empty when
            // there was none.
            return QStringLiteral("_tw_library_school \"$cur\" \"$library\"");
        case Offer::Words:
            return QStringLiteral("_tw_library_words \"$cur\" ") + words;
    }
    // Reached only for a value outside the enum. Like Nothing, it gives an empty call, which every
    // caller skips.
    return QString();
}

QString CaseLine(int depth, const QString& pattern, const QString& body) {
    // The body is trimmed; e.g. depth 2, pattern "cards", body "x" gives eight blanks then "cards)
    // x ;;".
    return Indented(depth, pattern + QStringLiteral(") ") + body.trimmed() + QStringLiteral(" ;;"));
}

// The options that take a value, so that the word after one is its value
// (kept as the long name the value cases use).
QString ExpectCases() {
    // All long names of value-taking options share one case that stores the option word itself in
    // expect. Each short name gets its own case storing the long name, so later value cases need
    // match only long names; e.g. a short l for --library yields "l) expect=--library ;;" with l
    // as ShortName gives it.
    QStringList longNames;
    QString shortLines;
    for (const OptionFacts& facts : CommandTable::Options()) {
        if (!TakesValue(facts.option)) continue;
        longNames.append(LongName(facts.option));
        if (facts.shortName != 0) {
            shortLines += CaseLine(3, ShortName(facts.option),
                                   QStringLiteral("expect=") + LongName(facts.option));
        }
    }
    return CaseLine(3, longNames.join(QStringLiteral(" | ")), QStringLiteral("expect=$word")) +
           shortLines;
}

// A command's own offering for an option first, then the option's.
QString ValueCases() {
    // Command-specific cases come before the "*:" ones, and bash's case takes the first pattern
    // that matches. So "cards:--output" wins over "*:--output".
    QString lines;
    for (const Command& command : CommandTable::Commands()) {
        for (const auto& [option, offering] : command.values) {
            const QString call = OfferCall(offering);
            if (call.isEmpty()) continue;
            lines += CaseLine(2, QString::fromLatin1(command.name) + u':' + LongName(option), call);
        }
    }
    for (const OptionFacts& facts : CommandTable::Options()) {
        const QString call = OfferCall(facts.value);
        // Hidden options get no generic case, though a command's own entry above still covers
        // them.
        if (facts.hidden || call.isEmpty()) continue;
        lines += CaseLine(2, QStringLiteral("*:") + LongName(facts.option), call);
    }
    return lines;
}

QString OptionNames(const std::vector<Option>& options) {
    QStringList names;
    for (const Option option : options) names.append(LongName(option));
    return names.join(u' ');
}

// Each command offers its own options plus --help. The '' case, matched while no command has been
// typed, offers the global options with --help and --version.
QString OptionCases() {
    QString lines;
    for (const Command& command : CommandTable::Commands()) {
        lines += CaseLine(2, QString::fromLatin1(command.name),
                          QStringLiteral("options='%1 --help'").arg(OptionNames(Of(command))));
    }
    return lines +
           CaseLine(2, QStringLiteral("''"),
                    QStringLiteral("options='%1 --help --version'").arg(OptionNames(Global())));
}

// Joined with blanks into the unquoted word list that _tw_library_words receives.
QString CommandNames() {
    QStringList names;
    for (const Command& command : CommandTable::Commands())
        names.append(QString::fromLatin1(command.name));
    return names.join(u' ');
}

// Commands that offer the same for their arguments share a case.
QString ArgumentCases() {
    // calls and commands run in parallel: commands[i] holds every command whose argument call
    // equals calls[i], in order of first appearance. E.g. two commands with the same file offer
    // become one "a | b)" line.
    QStringList calls;
    QList<QStringList> commands;
    for (const Command& command : CommandTable::Commands()) {
        const QString call = OfferCall(command.arguments);
        if (call.isEmpty()) continue;
        const qsizetype at = calls.indexOf(call);
        if (at < 0) {
            calls.append(call);
            commands.append({QString::fromLatin1(command.name)});
        } else {
            commands[at].append(QString::fromLatin1(command.name));
        }
    }
    QString lines;
    for (qsizetype i = 0; i < calls.size(); ++i)
        lines += CaseLine(1, commands[i].join(QStringLiteral(" | ")), calls[i]);
    return lines;
}

}  // namespace

namespace BashCompletion {

// Each placeholder is replaced in turn on the same string; every case text it inserts already ends
// in a newline, which is why the closing esac sits directly after each marker in the frame.
QString Script() {
    return QString::fromLatin1(Frame)
        .replace(QStringLiteral("@EXPECT@"), ExpectCases())
        .replace(QStringLiteral("@VALUES@"), ValueCases())
        .replace(QStringLiteral("@OPTIONS@"), OptionCases())
        .replace(QStringLiteral("@COMMANDS@"), CommandNames())
        .replace(QStringLiteral("@ARGUMENTS@"), ArgumentCases());
}

}  // namespace BashCompletion

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ZshCompletion.h"

#include "cli/CommandTable.h"
#include "cli/CompletionFacts.h"

#include <QStringList>

namespace {

using namespace CompletionFacts;

// The fixed script. Script replaces its three markers, @COMMANDS@, @GLOBAL@ and @CASES@, with text
// built from the command table; the markers start their lines because the inserted text carries
// its own indentation. Before a command's own _arguments runs, the argument branch saves the
// global --library in _tw_library_given, so the schools helper can fall back to it.
const char* const Frame = R"zsh(#compdef tw-library
# zsh completion for tw-library
# Written from tw-library's command table when the program was built.

# The schools of the library a command would use, or none when that library
# may be on a server: a server is never reached at a Tab. Given --library,
# only a plain file is asked about; otherwise tw-library itself answers for
# the library in force, and only from a file.
_tw-library_schools() {
    # opt_args holds a value as typed, its colons escaped.
    local library=${(Q)${opt_args[--library]:-$_tw_library_given}}
    local -a schools
    if [[ -n $library ]]; then
        [[ $library == '~/'* ]] && library=$HOME/${library#'~/'}
        [[ $library == *://* || $library == *=* || ! -f $library ]] && return 1
        schools=(${(f)"$(timeout 2 tw-library schools --complete --library $library 2>/dev/null)"})
    else
        schools=(${(f)"$(timeout 2 tw-library schools --complete 2>/dev/null)"})
    fi
    compadd -M 'm:{a-zA-Z}={A-Za-z}' -a schools
}

_tw-library() {
    local curcontext=$curcontext state state_descr line ret=1
    typeset -A opt_args
    local -a commands
    commands=(
@COMMANDS@    )
    _arguments -C -A '-*' \
@GLOBAL@        '1:command:->command' \
        '*::argument:->argument' && ret=0
    case $state in
    command)
        _describe -t commands command commands && ret=0
        ;;
    argument)
        local _tw_library_given=${opt_args[--library]}
        curcontext=${curcontext%:*:*}:tw-library-$words[1]:
        case $words[1] in
@CASES@        esac
        ;;
    esac
    return ret
}

_tw-library "$@"
)zsh";

// A text inside single quotes.
QString Quoted(const QString& text) {
    // Closes the quote, writes an escaped quote and reopens it: it's becomes 'it'\''s', which the
    // shell reads back as the original text.
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

// A description inside an option's [...].
QString Explained(const char* text) {
    // Backslashes are doubled first, so the backslashes added before the brackets are not doubled
    // again: a[b] becomes a\[b\].
    return QString::fromLatin1(text)
        .replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'[', QStringLiteral("\\["))
        .replace(u']', QStringLiteral("\\]"));
}

// The action part of a spec for one offering. Files with words gives a glob such as _files -g
// "*.(#i)(spel|sbok)(-.)", matching those extensions in any case. Words gives a parenthesised list
// of fixed choices. A value outside the switch falls through to the same single space as Nothing.
QString Action(const Offering& offering) {
    const QStringList words = Words(offering);
    switch (offering.offer) {
        case Offer::Nothing:
            return QStringLiteral(" ");
        case Offer::Files:
            if (words.isEmpty()) return QStringLiteral("_files");
            return QStringLiteral("_files -g \"*.(#i)(%1)(-.)\"").arg(words.join(u'|'));
        case Offer::Library:
            return QStringLiteral("_files");
        case Offer::School:
            return QStringLiteral("_tw-library_schools");
        case Offer::Words:
            return u'(' + words.join(u' ') + u')';
    }
    return QStringLiteral(" ");
}

// The specs of one option for _arguments: a switch once, an option with a
// value as often as it is given, its short name beside its long one.
QStringList Specs(const Command* command, Option option) {
    // Each name excludes the other through the "(short --long)" prefix, so a name used once is not
    // offered again.
    const OptionFacts& facts = CommandTable::Facts(option);
    const QString explained = u'[' + Explained(facts.description) + u']';
    const QString shortName = ShortName(option);
    QString exclusion;
    if (!shortName.isEmpty())
        exclusion = QStringLiteral("(%1 %2)").arg(shortName, LongName(option));
    // A switch gives one spec per name and no value part.
    if (!TakesValue(option)) {
        QStringList specs{exclusion + LongName(option) + explained};
        if (!shortName.isEmpty()) specs.append(exclusion + shortName + explained);
        return specs;
    }
    // A command may offer its own values for an option; global options pass no command and use the
    // option's default offering.
    const Offering offering = command != nullptr ? command->ValueOffer(option) : facts.value;
    // The value part is ":name:action", for example ":path:_files" for a library path.
    const QString value = u':' + QString::fromLatin1(facts.valueName) + u':' + Action(offering);
    const QString many = exclusion.isEmpty() ? QStringLiteral("*") : QString();
    // The "=" after the long name accepts the value either after "=" in the same word or as the
    // next word; "+" after the short name accepts it joined or separate. Only an option without a
    // short name gets the leading "*".
    QStringList specs{many + exclusion + LongName(option) + u'=' + explained + value};
    if (!shortName.isEmpty()) specs.append(exclusion + shortName + u'+' + explained + value);
    return specs;
}

// Quotes each spec and ends it with " \" so the specs continue one _arguments call. Depth 2
// indents by 8 spaces (the global specs); depth 4 indents by 16 (a command's specs).
QString SpecLines(int depth, const QStringList& specs) {
    QString lines;
    for (const QString& spec : specs)
        lines += QString(depth * 4, u' ') + Quoted(spec) + QStringLiteral(" \\\n");
    return lines;
}

// One quoted "name:summary" line per command, indented 8 spaces, in the form _describe reads from
// the commands array.
QString CommandEntries() {
    QString lines;
    for (const Command& command : CommandTable::Commands()) {
        lines += QStringLiteral("        ") +
                 Quoted(QString::fromLatin1(command.name) + u':' + Summary(command)) + u'\n';
    }
    return lines;
}

QString GlobalSpecs() {
    // "(- *)" makes --help and --version exclude every other option and every argument.
    QStringList specs{QStringLiteral("(- *)--help[Displays help on commandline options.]"),
                      QStringLiteral("(- *)--version[Displays version information.]")};
    for (const Option option : Global()) specs += Specs(nullptr, option);
    return SpecLines(2, specs);
}

// One case branch per command, each running its own _arguments with --help, the command's options
// and, when the command takes files, a "*:label:action" spec that completes any number of them.
QString CommandCases() {
    QString lines;
    for (const Command& command : CommandTable::Commands()) {
        QStringList specs{QStringLiteral("(- *)--help[Displays help on commandline options.]")};
        for (const Option option : Of(command)) specs += Specs(&command, option);
        if (command.files != FileCount::None) {
            // The argument's label comes from the table, lowercased.
            specs.append(QStringLiteral("*:%1:%2").arg(
                QString::fromLatin1(command.argument).toLower(), Action(command.arguments)));
        }
        lines += QStringLiteral("        %1)\n            _arguments \\\n")
                     .arg(QString::fromLatin1(command.name));
        lines += SpecLines(4, specs);
        // Closes the backslash chain left open by the last spec line and ends the branch.
        lines += QStringLiteral("                && ret=0\n            ;;\n");
    }
    return lines;
}

}  // namespace

namespace ZshCompletion {

// The markers are filled in on every call, so the script reflects the command table at the moment
// it is written.
QString Script() {
    return QString::fromLatin1(Frame)
        .replace(QStringLiteral("@COMMANDS@"), CommandEntries())
        .replace(QStringLiteral("@GLOBAL@"), GlobalSpecs())
        .replace(QStringLiteral("@CASES@"), CommandCases());
}

}  // namespace ZshCompletion

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CompletionFacts.h"

#include "cli/CommandTable.h"

#include <algorithm>

namespace CompletionFacts {

// An option counts as global only when it is not hidden and no command's Takes accepts it. Every
// option is checked against every command, so the cost grows with options times commands.
std::vector<Option> Global() {
    std::vector<Option> global;
    for (const OptionFacts& facts : CommandTable::Options()) {
        if (facts.hidden) continue;
        const bool listed = std::ranges::any_of(
            CommandTable::Commands(),
            [&](const Command& command) { return command.Takes(facts.option); });
        if (!listed) global.push_back(facts.option);
    }
    return global;
}

// The command's own non-hidden options come first, in its list order, and the global ones follow,
// so a caller sees a command's options before the shared ones.
std::vector<Option> Of(const Command& command) {
    std::vector<Option> options;
    for (const Option option : command.options) {
        if (!CommandTable::Facts(option).hidden) options.push_back(option);
    }
    for (const Option option : Global()) options.push_back(option);
    return options;
}

QString LongName(Option option) {
    return QStringLiteral("--") + QString::fromLatin1(CommandTable::Facts(option).name);
}

QString ShortName(Option option) {
    const char letter = CommandTable::Facts(option).shortName;
    // A shortName of 0 marks an option with no short form. The empty QString lets callers test
    // isEmpty instead of the letter.
    return letter == 0 ? QString() : QStringLiteral("-") + QLatin1Char(letter);
}

bool TakesValue(Option option) { return CommandTable::Facts(option).valueName != nullptr; }

QStringList Words(const Offering& offering) {
    // SkipEmptyParts drops runs of blanks, so "a  b" gives two words and an empty words text gives
    // an empty list.
    return QString::fromLatin1(offering.words).split(u' ', Qt::SkipEmptyParts);
}

QString Summary(const Command& command) {
    if (command.usage.empty()) return QString();
    // Only the first usage entry is used, with its newlines turned into spaces so the summary fits
    // one completion line. A command without usage gets an empty summary.
    return QString::fromLatin1(command.usage.front().text).replace(u'\n', u' ');
}

}  // namespace CompletionFacts

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Command.h"

#include "cli/CommandTable.h"

#include <QString>

#include <algorithm>

bool Command::Takes(Option option) const {
    return std::ranges::find(options, option) != options.end();
}

Offering Command::ValueOffer(Option option) const {
    // A pair in values overrides the option's own offering from the table: show narrows --format
    // from the table's 'text json csv' to 'json csv', and a command with no pair for the option
    // gets the table's offering unchanged.
    const auto own = std::ranges::find(values, option, &std::pair<Option, Offering>::first);
    return own != values.end() ? own->second : CommandTable::Facts(option).value;
}

std::optional<QString> Command::FileMisuse(qsizetype count, bool named) const {
    // named may be true only when namesWith holds a switch, as Misuse passes it, because the
    // message dereferences it; then any positive count passes and zero gives, for example,
    // 'schools --add needs at least one NAME'.
    if (named) {
        if (count > 0) return std::nullopt;
        return QStringLiteral("%1 --%2 needs at least one NAME")
            .arg(QString::fromLatin1(name),
                 QString::fromLatin1(CommandTable::Facts(*namesWith).name));
    }
    // rule stays null when the count fits the command's FileCount; for example spell with two
    // arguments gives 'spell takes exactly one NAME', the argument word coming from the command.
    const char* rule = nullptr;
    switch (files) {
        case FileCount::None:
            if (count != 0) rule = "%1 takes no %2";
            break;
        case FileCount::One:
            if (count != 1) rule = "%1 takes exactly one %2";
            break;
        case FileCount::AtLeastOne:
            if (count == 0) rule = "%1 needs at least one %2";
            break;
        case FileCount::AtMostOne:
            if (count > 1) rule = "%1 takes at most one %2";
            break;
    }
    if (rule == nullptr) return std::nullopt;
    return QString::fromLatin1(rule).arg(QString::fromLatin1(name), QString::fromLatin1(argument));
}

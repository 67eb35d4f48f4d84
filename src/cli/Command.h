// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/Option.h"

#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

class QString;
struct Invocation;

// How many FILE arguments a command takes.
enum class FileCount { None, One, AtLeastOne, AtMostOne };

// One line of a command in the Commands block of --help: the synopsis after
// the command's name, and the text beside it, its lines separated by '\n'.
struct Usage {
    const char* synopsis;
    const char* text;
};

// A command: its name, what it takes, how --help shows it and what runs it.
// The handler is called only once the options and the FILE count are right;
// what it throws ends in RunCommand, as a line on stderr and exit status 1.
struct Command {
    const char* name;
    FileCount files;
    const char* argument = "FILE";  // what usage errors call its arguments
    std::vector<Option> options;    // the options it takes besides --library
    std::vector<Usage> usage;
    int (*handler)(const Invocation& call);
    bool printsCards = false;  // needs the cards module and its application object
    // A switch under which the command takes at least one NAME in place of its FILEs.
    std::optional<Option> namesWith = std::nullopt;
    // What completion offers for its arguments, and for an option's value
    // where this command takes fewer values than the option's own offering.
    Offering arguments = {};
    std::vector<std::pair<Option, Offering>> values = {};

    bool Takes(Option option) const;
    // Why the number of FILE arguments is wrong for the command, if it is;
    // named: the namesWith switch is given.
    std::optional<QString> FileMisuse(qsizetype count, bool named = false) const;
    // What completion offers for the option's value given to this command.
    Offering ValueOffer(Option option) const;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every option tw-library takes, named once; the table in CommandTable.cpp
// gives each one's facts and the commands list the ones they take.
enum class Option {
    Format,
    Name,
    School,
    Level,
    Caster,
    Spellbook,
    Output,
    Lossy,
    SkipMissing,
    Backs,
    Duplex,
    Page,
    CardDimensions,
    Printer,
    Library,
    Schools,
    NoReplaceList,
    NoReplaceDetails,
    NoOverwrite,
    From,
    To,
    Merge,
    Read,
    Write,
    Add,
    Text,
};

// What the parser and --help know of an option.
struct OptionFacts {
    Option option;
    const char* name;                 // the long name, as messages give it
    const char* valueName = nullptr;  // none for a switch
    const char* description;          // its line under Options in --help
    char shortName = 0;               // a one-letter alias, or none
};

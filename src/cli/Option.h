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
    Complete,
};

// What a shell's completion offers for an option's value or a command's
// arguments.
enum class Offer {
    Nothing,  // free text: nothing to offer
    Files,    // files (and folders) whose names end in one of the words
    Library,  // a library file; a server's address is typed, never offered
    School,   // a school of the library file in force, never a server's
    Words,    // one of the words
};

// An offer and its words, blank-separated: the extensions of Files without
// their dot (none: any file), the choices of Words.
struct Offering {
    Offer offer = Offer::Nothing;
    const char* words = "";
};

// What the parser and --help know of an option.
struct OptionFacts {
    Option option;
    const char* name;                 // the long name, as messages give it
    const char* valueName = nullptr;  // none for a switch
    const char* description;          // its line under Options in --help
    char shortName = 0;               // a one-letter alias, or none
    Offering value = {};              // what completion offers for its value
    bool hidden = false;              // left out of --help and of completion
};

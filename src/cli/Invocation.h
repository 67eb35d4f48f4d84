// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/LibrarySettings.h"

#include <QString>

class CardsModule;
class CommandLine;
class QTextStream;

// What a command's handler is given: the command line as parsed, the settings
// in force (--library applied) and the streams to write to.
struct Invocation {
    const CommandLine& line;
    const LibrarySettings& settings;
    const QString& programFolder;
    CardsModule& cards;
    QTextStream& out;
    QTextStream& err;

    // A usage error of this command line: the message on err; returns 2.
    int Refuse(const QString& message) const;
};

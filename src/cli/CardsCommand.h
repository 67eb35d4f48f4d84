// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/LibrarySettings.h"
#include "library/SpellFilter.h"
#include "print/CardOptions.h"

#include <QString>

#include <optional>

class CardsModule;
class QTextStream;

// `cards`: spell cards of an exchange file, a stored spellbook or the stored
// spells a filter takes.
namespace CardsCommand {

struct Options {
    QString file;                      // an exchange file, or empty
    std::optional<QString> spellbook;  // a stored spellbook
    SpellFilter filter;                // otherwise: the stored spells it takes
    bool skipMissing = false;
    QString output;   // the PDF to write, or
    QString printer;  // the CUPS queue to send the cards to
    CardOptions cards;
};

int Cards(const LibrarySettings& settings, const Options& options, CardsModule& module,
          QTextStream& out, QTextStream& err);

}  // namespace CardsCommand

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CardsCommand.h"

#include "cli/CardsModule.h"
#include "cli/CupsQueue.h"
#include "cli/ExchangeCommands.h"
#include "cli/ExchangeFile.h"
#include "cli/ReadbackCommands.h"
#include "library/LibraryReader.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

namespace CardsCommand {

int Cards(const LibrarySettings& settings, const Options& options, CardsModule& module,
          QTextStream& out, QTextStream& err) {
    TW_SpellCollection spells;
    QStringList skipped;
    if (!options.file.isEmpty()) {
        ExchangeFile exchange;
        if (!exchange.Load(options.file)) {
            err << options.file << ": " << ExchangeCommands::InvalidTypeMessage << Qt::endl;
            return 1;
        }
        if (exchange.error) {
            err << options.file << ": " << exchange.error->Message() << Qt::endl;
            return 1;
        }
        spells = std::move(exchange.file.spells);
    } else {
        LibraryReader reader(settings);
        QStringList header;
        spells = ReadbackCommands::SelectSpells(reader, options.spellbook, options.filter,
                                                options.skipMissing, header, skipped);
    }
    // A printer is sent a PDF made for it, which goes once CUPS has its copy.
    QTemporaryDir spool;
    const QString pdf = options.printer.isEmpty()
                            ? options.output
                            : spool.filePath(QStringLiteral("spell-cards.pdf"));
    if (!options.printer.isEmpty() && !spool.isValid()) {
        err << "tw-library: cannot make a folder for the cards to print: " << spool.errorString()
            << Qt::endl;
        return 1;
    }
    const CardsPrinted printed = module.Print(spells, pdf, options.cards);
    const int pages = printed.pages;
    const QString onPages =
        QStringLiteral(" on %1 %2").arg(pages).arg(pages == 1 ? "page" : "pages");
    if (options.printer.isEmpty()) {
        out << "Wrote " << printed.cards << " cards of " << spells.size() << " spells" << onPages
            << " to " << QDir::toNativeSeparators(options.output) << '\n';
    } else {
        // Backs are laid out for the edge asked for; the printer is told to
        // turn the sheet on that edge, where it can print both sides.
        QStringList lpOptions;
        if (options.cards.backs) {
            lpOptions << (options.cards.duplex == CardOptions::Duplex::ShortEdge
                              ? QStringLiteral("sides=two-sided-short-edge")
                              : QStringLiteral("sides=two-sided-long-edge"));
        }
        const QString job =
            CupsQueue(options.printer).Submit(pdf, QStringLiteral("Spell cards"), lpOptions);
        out << "Sent " << printed.cards << " cards of " << spells.size() << " spells" << onPages
            << " to printer " << options.printer << " as job " << job << '\n';
    }
    for (const QString& name : skipped) out << "Left out \"" << name << "\": not in the library\n";
    out.flush();
    return 0;
}

}  // namespace CardsCommand

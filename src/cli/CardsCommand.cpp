// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CardsCommand.h"

#include "cli/CardsModule.h"
#include "cli/CupsQueue.h"
#include "cli/ExchangeCommands.h"
#include "cli/ExchangeFile.h"
#include "cli/ReadbackCommands.h"
#include "library/LibraryReader.h"
#include "model/PendingRemovals.h"
#include "model/WholeFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

namespace CardsCommand {

int Cards(const LibrarySettings& settings, const Options& options, CardsModule& module,
          QTextStream& out, QTextStream& err) {
    // The target is judged before any work, and never is what this run reads.
    WholeFile target(QStringLiteral("SpellCards"));
    const bool toStandardOutput =
        options.printer.isEmpty() && WholeFile::IsStandardOutput(options.output);
    if (options.printer.isEmpty() && !toStandardOutput) {
        target.Keep(settings.path, QStringLiteral("the library"));
        target.Keep(options.file, QStringLiteral("the file being read"));
        target.Check(options.output);
    }
    // With the PDF on standard output, what the run tells goes to stderr.
    QTextStream& told = toStandardOutput ? err : out;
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
    QByteArray bytes;
    const CardsPrinted printed = module.Print(spells, options.cards, bytes);
    const int pages = printed.pages;
    const QString onPages =
        QStringLiteral(" on %1 %2").arg(pages).arg(pages == 1 ? "page" : "pages");
    if (options.printer.isEmpty()) {
        if (toStandardOutput) {
            target.WriteStandardOutput(bytes);
        } else {
            target.Write(options.output, bytes);
        }
        told << "Wrote " << printed.cards << " cards of " << spells.size() << " spells" << onPages
             << " to " << QDir::toNativeSeparators(options.output) << '\n';
    } else {
        // A printer is sent a PDF made for it, which goes once CUPS has its
        // copy, or when a signal ends the run first.
        QTemporaryDir spool;
        if (!spool.isValid()) {
            err << "tw-library: cannot make a folder for the cards to print: "
                << spool.errorString() << Qt::endl;
            return 1;
        }
        const PendingRemovals::Scope spoolGoes(spool.path());
        const QString pdf = spool.filePath(QStringLiteral("spell-cards.pdf"));
        const PendingRemovals::Scope pdfGoes(pdf);
        target.Write(pdf, bytes);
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
    for (const QString& name : skipped) told << "Left out \"" << name << "\": not in the library\n";
    told.flush();
    out.flush();
    return 0;
}

}  // namespace CardsCommand

// tw-library: reads exchange files and imports them into the spell library
// without the window.
#include "app/Version.h"
#include "cli/CardsCommand.h"
#include "cli/CardsModule.h"
#include "cli/ConfigCommand.h"
#include "cli/CopyCommand.h"
#include "cli/ExchangeCommands.h"
#include "cli/LibraryCommands.h"
#include "cli/ReadbackCommands.h"
#include "exchange/FileType.h"
#include "library/LibrarySettings.h"
#include "model/TW_Error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

const char* const Summary =
    "Reads Tomewright exchange files (.spel, .sbok) and imports them into the spell library.\n"
    "\n"
    "Commands:\n"
    "  show [--format json|csv] FILE   print the spells of FILE\n"
    "  check FILE...                   read each FILE and report its spell count\n"
    "  create [--schools FILE]         make a new spell library with the standard schools,\n"
    "                                  or the names of FILE, one a line\n"
    "  import [--no-replace-list] [--no-replace-details] [--no-overwrite] FILE...\n"
    "                                  import the spells, or the spellbook, of each FILE\n"
    "  schools                         print the library's schools, one a line\n"
    "  copy --from A --to B [--merge]  copy the whole library A into library B (a file or a\n"
    "                                  postgresql:// URI, made by create); without --merge\n"
    "                                  B must hold no spells or spellbooks\n"
    "  spells [FILTERS] [--format text|json|csv]\n"
    "                                  list the stored spells, ordered by name\n"
    "  spellbooks [--format text|json] list the stored spellbooks\n"
    "  export [FILTERS] -o FILE.spel   write the stored spells as a spell file\n"
    "  export --spellbook NAME -o FILE.sbok [--skip-missing]\n"
    "                                  write a stored spellbook as a spellbook file\n"
    "                                  (export: --lossy writes what cannot be written\n"
    "                                  exactly with a stated replacement)\n"
    "  cards (FILE | --spellbook NAME | [FILTERS]) -o OUT.pdf [--page a4|letter]\n"
    "                                  print spell cards, nine to a page\n"
    "\n"
    "FILTERS: --name TEXT and --caster TEXT match a part of the name or author, ignoring\n"
    "case; --school S matches a whole school name ignoring case (repeat for any of them);\n"
    "--level L matches the level exactly.\n"
    "  config                          print the settings in force and where each came from\n"
    "\n"
    "Settings (Library/Path, Library/Password) are read from tw-viewer.conf in these\n"
    "places, the first file that sets a key winning: the file TW_CONFIG names;\n"
    "$XDG_CONFIG_HOME/tw-viewer/ (default ~/.config/tw-viewer/); each folder of\n"
    "$XDG_CONFIG_DIRS + /tw-viewer/ (default /etc/xdg/tw-viewer/); the program's folder;\n"
    "../etc/xdg/tw-viewer/ from the program's folder (an install under /usr/local).\n"
    "TW_LIBRARY or --library name another library, TW_LIBRARY_PASSWORD another password.\n"
    "Without a path the library is $XDG_DATA_HOME/tw-viewer/Spells.mdb\n"
    "(default ~/.local/share/tw-viewer/Spells.mdb).\n"
    "A library on a PostgreSQL server is named by its URI instead, as\n"
    "postgresql://user@host:port/dbname?sslmode=require; its password comes from\n"
    "~/.pgpass, PGPASSWORD or PGSERVICE, as for every libpq program.";

int usage(QTextStream& err, const QString& message) {
    err << "tw-library: " << message << "\n"
        << "Try 'tw-library --help' for more information." << Qt::endl;
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(Summary));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption formatOption(
        QStringLiteral("format"),
        QStringLiteral("show: json (default) or csv; spells: text (default), json or csv; "
                       "spellbooks: text (default) or json."),
        QStringLiteral("format"));
    parser.addOption(formatOption);
    QCommandLineOption nameOption(QStringLiteral("name"),
                                  QStringLiteral("Spells whose name holds TEXT."),
                                  QStringLiteral("text"));
    parser.addOption(nameOption);
    QCommandLineOption schoolOption(QStringLiteral("school"),
                                    QStringLiteral("Spells of school S (repeat for any of them)."),
                                    QStringLiteral("school"));
    parser.addOption(schoolOption);
    QCommandLineOption levelOption(QStringLiteral("level"),
                                   QStringLiteral("Spells of exactly level L."),
                                   QStringLiteral("level"));
    parser.addOption(levelOption);
    QCommandLineOption casterOption(QStringLiteral("caster"),
                                    QStringLiteral("Spells whose author holds TEXT."),
                                    QStringLiteral("text"));
    parser.addOption(casterOption);
    QCommandLineOption spellbookOption(QStringLiteral("spellbook"),
                                       QStringLiteral("export, cards: the stored spellbook NAME."),
                                       QStringLiteral("name"));
    parser.addOption(spellbookOption);
    QCommandLineOption outputOption(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("export, cards: the file to write."),
                                    QStringLiteral("file"));
    parser.addOption(outputOption);
    QCommandLineOption lossyOption(
        QStringLiteral("lossy"),
        QStringLiteral("export: write a stated replacement for what cannot be written exactly, "
                       "and list each spell changed."));
    parser.addOption(lossyOption);
    QCommandLineOption skipMissingOption(
        QStringLiteral("skip-missing"),
        QStringLiteral("export, cards: leave out listed spells the library does not hold."));
    parser.addOption(skipMissingOption);
    QCommandLineOption pageOption(QStringLiteral("page"),
                                  QStringLiteral("cards: a4 (default) or letter."),
                                  QStringLiteral("size"));
    parser.addOption(pageOption);
    QCommandLineOption libraryOption(QStringLiteral("library"),
                                     QStringLiteral("The spell library to use."),
                                     QStringLiteral("path"));
    parser.addOption(libraryOption);
    QCommandLineOption schoolsOption(QStringLiteral("schools"),
                                     QStringLiteral("create: the school names, one a line."),
                                     QStringLiteral("file"));
    parser.addOption(schoolsOption);
    QCommandLineOption noReplaceListOption(
        QStringLiteral("no-replace-list"),
        QStringLiteral("import: keep the list of a spellbook the library holds."));
    parser.addOption(noReplaceListOption);
    QCommandLineOption noReplaceDetailsOption(
        QStringLiteral("no-replace-details"),
        QStringLiteral("import: keep the header of a spellbook the library holds."));
    parser.addOption(noReplaceDetailsOption);
    QCommandLineOption noOverwriteOption(
        QStringLiteral("no-overwrite"),
        QStringLiteral("import: leave the spells the library holds as they are."));
    parser.addOption(noOverwriteOption);
    QCommandLineOption fromOption(QStringLiteral("from"),
                                  QStringLiteral("copy: the library to copy."),
                                  QStringLiteral("library"));
    parser.addOption(fromOption);
    QCommandLineOption toOption(QStringLiteral("to"),
                                QStringLiteral("copy: the library to copy into."),
                                QStringLiteral("library"));
    parser.addOption(toOption);
    QCommandLineOption mergeOption(
        QStringLiteral("merge"),
        QStringLiteral("copy: import into a library that holds spells, by the import rules."));
    parser.addOption(mergeOption);
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QStringLiteral("show, check, create, import, schools, copy, config, spells, "
                       "spellbooks, export or cards"));
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Exchange files."),
                                 QStringLiteral("FILE..."));

    // Only the cards command needs Qt Gui; it comes with the module that prints
    // them, which the other commands never load.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
    parser.parse(arguments);
    const bool cards = parser.positionalArguments().value(0) == u"cards";
    CardsModule cardsModule;
    std::unique_ptr<QCoreApplication> app;
    if (cards) {
        QString problem;
        if (!cardsModule.Load(problem)) {
            err << "tw-library: cannot print cards: " << problem << Qt::endl;
            return 1;
        }
        app.reset(cardsModule.Application(argc, argv));
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("tw-library"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TW_VERSION));
    parser.process(*app);

    const QStringList args = parser.positionalArguments();
    if (args.isEmpty()) return usage(err, QStringLiteral("no command given"));
    const QString command = args.first();
    const QStringList files = args.mid(1);

    // Options that belong to some commands only.
    const struct {
        const QCommandLineOption& option;
        const char* commands;  // separated by blanks
    } owned[] = {{formatOption, "show spells spellbooks"},
                 {schoolsOption, "create"},
                 {noReplaceListOption, "import"},
                 {noReplaceDetailsOption, "import"},
                 {noOverwriteOption, "import"},
                 {fromOption, "copy"},
                 {toOption, "copy"},
                 {mergeOption, "copy"},
                 {nameOption, "spells export cards"},
                 {schoolOption, "spells export cards"},
                 {levelOption, "spells export cards"},
                 {casterOption, "spells export cards"},
                 {spellbookOption, "export cards"},
                 {outputOption, "export cards"},
                 {lossyOption, "export"},
                 {skipMissingOption, "export cards"},
                 {pageOption, "cards"}};
    for (const auto& o : owned) {
        const QStringList commands = QString::fromLatin1(o.commands).split(u' ');
        if (parser.isSet(o.option) && !commands.contains(command)) {
            return usage(
                err, QStringLiteral("--%1 belongs to %2")
                         .arg(o.option.names().constLast(), commands.join(QStringLiteral(", "))));
        }
    }

    const QString programFolder = LibrarySettings::ProgramFolder();
    LibrarySettings settings = LibrarySettings::Load(programFolder);
    if (parser.isSet(libraryOption)) {
        settings.pathSource = QStringLiteral("--library");
        const QString path = parser.value(libraryOption);
        settings.path = LibrarySettings::Resolve(path, QDir::currentPath());
    }

    if (command == u"show") {
        if (files.size() != 1) return usage(err, QStringLiteral("show takes exactly one FILE"));
        const QString format =
            parser.isSet(formatOption) ? parser.value(formatOption) : QStringLiteral("json");
        if (format != u"json" && format != u"csv") {
            return usage(err, QStringLiteral("unknown format '%1'").arg(format));
        }
        return ExchangeCommands::show(
            files.first(),
            format == u"csv" ? ExchangeCommands::Format::Csv : ExchangeCommands::Format::Json, out,
            err);
    }
    if (command == u"check") {
        if (files.isEmpty()) return usage(err, QStringLiteral("check needs at least one FILE"));
        return ExchangeCommands::check(files, out);
    }
    if (command == u"create") {
        if (!files.isEmpty()) return usage(err, QStringLiteral("create takes no FILE"));
        return LibraryCommands::create(settings, parser.value(schoolsOption), out, err);
    }
    if (command == u"import") {
        if (files.isEmpty()) return usage(err, QStringLiteral("import needs at least one FILE"));
        if (parser.isSet(noReplaceListOption) || parser.isSet(noReplaceDetailsOption)) {
            for (const QString& file : files) {
                if (KindOfFileTitle(TrimBlanks(QFileInfo(file).fileName())) == SpellFile) {
                    return usage(err, QStringLiteral("--no-replace-list and --no-replace-details "
                                                     "apply to spellbook files only; '%1' is a "
                                                     "spell file")
                                          .arg(file));
                }
            }
        }
        LibraryCommands::ImportOptions options;
        options.replaceSpellList = !parser.isSet(noReplaceListOption);
        options.replaceDetails = !parser.isSet(noReplaceDetailsOption);
        options.overwrite = !parser.isSet(noOverwriteOption);
        return LibraryCommands::import(settings, files, options, out, err);
    }
    if (command == u"copy") {
        if (!files.isEmpty()) return usage(err, QStringLiteral("copy takes no FILE"));
        if (!parser.isSet(fromOption) || !parser.isSet(toOption))
            return usage(err, QStringLiteral("copy needs --from LIBRARY and --to LIBRARY"));
        const QString base = QDir::currentPath();
        return CopyCommand::copy(settings, LibrarySettings::Resolve(parser.value(fromOption), base),
                                 LibrarySettings::Resolve(parser.value(toOption), base),
                                 parser.isSet(mergeOption), out, err);
    }
    if (command == u"schools") {
        if (!files.isEmpty()) return usage(err, QStringLiteral("schools takes no FILE"));
        return LibraryCommands::schools(settings, out, err);
    }

    SpellFilter filter;
    filter.name = parser.value(nameOption);
    filter.schools = parser.values(schoolOption);
    if (parser.isSet(levelOption)) filter.level = parser.value(levelOption);
    filter.caster = parser.value(casterOption);
    const bool filtered = parser.isSet(nameOption) || parser.isSet(schoolOption) ||
                          parser.isSet(levelOption) || parser.isSet(casterOption);

    if (command == u"spells" || command == u"spellbooks") {
        if (!files.isEmpty()) return usage(err, QStringLiteral("%1 takes no FILE").arg(command));
        const QString format =
            parser.isSet(formatOption) ? parser.value(formatOption) : QStringLiteral("text");
        ReadbackCommands::Format chosen = ReadbackCommands::Format::Text;
        if (format == u"json") {
            chosen = ReadbackCommands::Format::Json;
        } else if (format == u"csv" && command == u"spells") {
            chosen = ReadbackCommands::Format::Csv;
        } else if (format != u"text") {
            return usage(err, QStringLiteral("unknown format '%1'").arg(format));
        }
        if (command == u"spells")
            return ReadbackCommands::spells(settings, filter, chosen, out, err);
        return ReadbackCommands::spellbooks(settings, chosen, out, err);
    }
    if (command == u"export") {
        if (!files.isEmpty()) return usage(err, QStringLiteral("export takes no FILE"));
        if (!parser.isSet(outputOption)) return usage(err, QStringLiteral("export needs -o FILE"));
        ReadbackCommands::ExportOptions options;
        options.filter = filter;
        if (parser.isSet(spellbookOption)) options.spellbook = parser.value(spellbookOption);
        if (options.spellbook && filtered)
            return usage(err, QStringLiteral("--spellbook exports a whole spellbook; no filters"));
        if (!options.spellbook && parser.isSet(skipMissingOption))
            return usage(err, QStringLiteral("--skip-missing belongs to --spellbook"));
        options.output = parser.value(outputOption);
        const FileKind wanted = options.spellbook ? SpellbookFile : SpellFile;
        if (KindOfFileTitle(TrimBlanks(QFileInfo(options.output).fileName())) != wanted) {
            return usage(err, options.spellbook
                                  ? QStringLiteral("a spellbook is written to a .sbok file")
                                  : QStringLiteral("spells are written to a .spel file"));
        }
        options.lossy = parser.isSet(lossyOption);
        options.skipMissing = parser.isSet(skipMissingOption);
        return ReadbackCommands::exportFile(settings, options, out, err);
    }
    if (command == u"cards") {
        CardsCommand::Options options;
        if (files.size() > 1) return usage(err, QStringLiteral("cards takes at most one FILE"));
        options.file = files.value(0);
        if (parser.isSet(spellbookOption)) options.spellbook = parser.value(spellbookOption);
        const int sources =
            int(!options.file.isEmpty()) + int(options.spellbook.has_value()) + int(filtered);
        if (sources > 1) {
            return usage(err, QStringLiteral("cards takes one of FILE, --spellbook or filters"));
        }
        if (parser.isSet(skipMissingOption) && !options.spellbook)
            return usage(err, QStringLiteral("--skip-missing belongs to --spellbook"));
        if (!parser.isSet(outputOption)) return usage(err, QStringLiteral("cards needs -o FILE"));
        const QString page = parser.isSet(pageOption) ? parser.value(pageOption) : "a4";
        if (page != u"a4" && page != u"letter")
            return usage(err, QStringLiteral("unknown page size '%1'").arg(page));
        options.filter = filter;
        options.skipMissing = parser.isSet(skipMissingOption);
        options.output = parser.value(outputOption);
        options.letter = page == u"letter";
        return CardsCommand::cards(settings, options, cardsModule, out, err);
    }
    if (command == u"config") {
        if (!files.isEmpty()) return usage(err, QStringLiteral("config takes no FILE"));
        return ConfigCommand::config(settings, LibrarySettings::Files(programFolder), out);
    }
    return usage(err, QStringLiteral("unknown command '%1'").arg(command));
}

// tw-library: reads exchange files and imports them into the spell library
// without the window.
#include "app/LibrarySettings.h"
#include "cli/ExchangeCommands.h"
#include "cli/LibraryCommands.h"
#include "exchange/FileType.h"
#include "model/TW_Error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

// Shown by --help as the application description, above the option list the parser builds itself.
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
    "\n"
    "The library is Library/Path of tw-viewer.conf beside the program, or TW_LIBRARY,\n"
    "or --library; its password is Library/Password there, or TW_LIBRARY_PASSWORD.";

// Prints the message with a pointer to --help and returns 2, the status the caller returns for any
// wrong command line.
int usage(QTextStream& err, const QString& message) {
    err << "tw-library: " << message << "\n"
        << "Try 'tw-library --help' for more information." << Qt::endl;
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tw-library"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2"));

    QTextStream out(stdout);
    QTextStream err(stderr);
    // UTF-8 on both streams, so spell and file names outside ASCII print the same whatever the
    // locale.
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(Summary));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption formatOption(QStringLiteral("format"),
                                    QStringLiteral("Output of show: json (default) or csv."),
                                    QStringLiteral("format"), QStringLiteral("json"));
    parser.addOption(formatOption);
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
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("show, check, create, import or schools"));
    // The positional arguments only describe themselves in --help; the parser hands back every
    // word that is not an option.
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Exchange files."),
                                 QStringLiteral("FILE..."));
    // process handles --help, --version and unknown options itself and ends the program there.
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (args.isEmpty()) return usage(err, QStringLiteral("no command given"));
    // The first word is the command; every following word is a file.
    const QString command = args.first();
    const QStringList files = args.mid(1);

    // Options that belong to one command only.
    const struct {
        // The option objects live for the whole of main, so references to them stay valid.
        const QCommandLineOption& option;
        const char* command;
    } owned[] = {{formatOption, "show"},
                 {schoolsOption, "create"},
                 {noReplaceListOption, "import"},
                 {noReplaceDetailsOption, "import"},
                 {noOverwriteOption, "import"}};
    // An option owned by another command is refused before the library settings are loaded: "check
    // --format csv a.spel" prints "--format belongs to show" and returns 2.
    for (const auto& o : owned) {
        if (parser.isSet(o.option) && command != QLatin1String(o.command)) {
            return usage(err, QStringLiteral("--%1 belongs to %2")
                                  .arg(o.option.names().first(), QLatin1String(o.command)));
        }
    }

    // --library replaces only the path; the password stays as loaded.
    LibrarySettings settings = LibrarySettings::Load();
    if (parser.isSet(libraryOption)) {
        const QString path = parser.value(libraryOption);
        // A leading "~/" becomes the home folder, with mid(1) keeping the slash ("~/spells" gives
        // home + "/spells"). Any other path is taken relative to the current folder, and cleanPath
        // drops "." and ".." parts.
        settings.path =
            QDir::cleanPath(path.startsWith(u"~/") ? QDir::homePath() + path.mid(1)
                                                   : QDir::current().absoluteFilePath(path));
    }

    if (command == u"show") {
        if (files.size() != 1) return usage(err, QStringLiteral("show takes exactly one FILE"));
        const QString format = parser.value(formatOption);
        // The parser accepts any text for --format, so only json and csv are let through here.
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
                // Each file is judged by its trimmed file name alone, before anything is opened;
                // one spell file among them refuses the whole command, so nothing is imported.
                if (KindOfFileTitle(TrimBlanks(QFileInfo(file).fileName())) == SpellFile) {
                    return usage(err, QStringLiteral("--no-replace-list and --no-replace-details "
                                                     "apply to spellbook files only; '%1' is a "
                                                     "spell file")
                                          .arg(file));
                }
            }
        }
        LibraryCommands::ImportOptions options;
        // The command-line flags are negatives; the options hold the positive sense, so a missing
        // flag means replace or overwrite.
        options.replaceSpellList = !parser.isSet(noReplaceListOption);
        options.replaceDetails = !parser.isSet(noReplaceDetailsOption);
        options.overwrite = !parser.isSet(noOverwriteOption);
        return LibraryCommands::import(settings, files, options, out, err);
    }
    if (command == u"schools") {
        if (!files.isEmpty()) return usage(err, QStringLiteral("schools takes no FILE"));
        return LibraryCommands::schools(settings, out, err);
    }
    // Any other first word, including a misspelt command, is a usage error with status 2.
    return usage(err, QStringLiteral("unknown command '%1'").arg(command));
}

// tw-library: reads exchange files and imports them into the spell library
// without the window.
#include "app/Version.h"
#include "cli/ConfigCommand.h"
#include "cli/ExchangeCommands.h"
#include "cli/LibraryCommands.h"
#include "library/LibrarySettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>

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
    "  config                          print the settings in force and where each came from\n"
    "\n"
    "Settings (Library/Path, Library/Password) are read from tw-viewer.conf in these\n"
    "places, the first file that sets a key winning: the file TW_CONFIG names;\n"
    "$XDG_CONFIG_HOME/tw-viewer/ (default ~/.config/tw-viewer/); each folder of\n"
    "$XDG_CONFIG_DIRS + /tw-viewer/ (default /etc/xdg/tw-viewer/); the program's folder;\n"
    "../etc/xdg/tw-viewer/ from the program's folder (an install under /usr/local).\n"
    "TW_LIBRARY or --library name another library, TW_LIBRARY_PASSWORD another password.\n"
    "Without a path the library is $XDG_DATA_HOME/tw-viewer/Spells.mdb\n"
    "(default ~/.local/share/tw-viewer/Spells.mdb).";

int usage(QTextStream& err, const QString& message) {
    err << "tw-library: " << message << "\n"
        << "Try 'tw-library --help' for more information." << Qt::endl;
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tw-library"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TW_VERSION));

    QTextStream out(stdout);
    QTextStream err(stderr);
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
        QStringLiteral("import: keep the spells a spellbook shares with the library."));
    parser.addOption(noOverwriteOption);
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("show, check, create, import, schools or config"));
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Exchange files."),
                                 QStringLiteral("FILE..."));
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (args.isEmpty()) return usage(err, QStringLiteral("no command given"));
    const QString command = args.first();
    const QStringList files = args.mid(1);

    // Options that belong to one command only.
    const struct {
        const QCommandLineOption& option;
        const char* command;
    } owned[] = {{formatOption, "show"},
                 {schoolsOption, "create"},
                 {noReplaceListOption, "import"},
                 {noReplaceDetailsOption, "import"},
                 {noOverwriteOption, "import"}};
    for (const auto& o : owned) {
        if (parser.isSet(o.option) && command != QLatin1String(o.command)) {
            return usage(err, QStringLiteral("--%1 belongs to %2")
                                  .arg(o.option.names().first(), QLatin1String(o.command)));
        }
    }

    const QString programFolder = LibrarySettings::ProgramFolder();
    LibrarySettings settings = LibrarySettings::Load(programFolder);
    if (parser.isSet(libraryOption)) {
        settings.pathSource = QStringLiteral("--library");
        const QString path = parser.value(libraryOption);
        settings.path =
            QDir::cleanPath(path.startsWith(u"~/") ? QDir::homePath() + path.mid(1)
                                                   : QDir::current().absoluteFilePath(path));
    }

    if (command == u"show") {
        if (files.size() != 1) return usage(err, QStringLiteral("show takes exactly one FILE"));
        const QString format = parser.value(formatOption);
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
        LibraryCommands::ImportOptions options;
        options.replaceSpellList = !parser.isSet(noReplaceListOption);
        options.replaceDetails = !parser.isSet(noReplaceDetailsOption);
        options.overwrite = !parser.isSet(noOverwriteOption);
        return LibraryCommands::import(settings, files, options, out, err);
    }
    if (command == u"schools") {
        if (!files.isEmpty()) return usage(err, QStringLiteral("schools takes no FILE"));
        return LibraryCommands::schools(settings, out, err);
    }
    if (command == u"config") {
        if (!files.isEmpty()) return usage(err, QStringLiteral("config takes no FILE"));
        return ConfigCommand::config(settings, LibrarySettings::Files(programFolder), out);
    }
    return usage(err, QStringLiteral("unknown command '%1'").arg(command));
}

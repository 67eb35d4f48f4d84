// tw-library: reads exchange files and imports them into the spell library
// without the window.
#include "cli/ExchangeCommands.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

const char* const Summary =
    "Reads Tomewright exchange files (.spel, .sbok) and imports them into the spell library.\n"
    "\n"
    "Commands:\n"
    "  show [--format json|csv] FILE   print the spells of FILE\n"
    "  check FILE...                   read each FILE and report its spell count";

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
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("show or check"));
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Exchange files."),
                                 QStringLiteral("FILE..."));
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (args.isEmpty()) return usage(err, QStringLiteral("no command given"));
    const QString command = args.first();
    const QStringList files = args.mid(1);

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
    return usage(err, QStringLiteral("unknown command '%1'").arg(command));
}

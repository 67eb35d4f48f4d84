// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartupOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// Each Parse and HelpText call builds its own parser, so the help that is printed lists exactly
// the options that Parse recognises.
struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help;
    QCommandLineOption version;

    // help and version are initialised from the parser's own add calls, which relies on parser
    // being declared before them, since members are constructed in declaration order.
    Parser() : help(parser.addHelpOption()), version(parser.addVersionOption()) {
        // "-Embedding" is one word, not the letters E, m, b...
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.setApplicationDescription(QStringLiteral(
            "Views Tomewright spell (.spel) and spellbook (.sbok) files and imports "
            "them into the spell library.\n"
            "The arguments, joined with single blanks, name the file to open.\n"
            "On the session bus it serves org.tomewright.TW_Viewer.\n"
            "Settings are read from tw-viewer.conf: the file TW_CONFIG names, then\n"
            "$XDG_CONFIG_HOME/tw-viewer/, each $XDG_CONFIG_DIRS folder + /tw-viewer/\n"
            "(default ~/.config and /etc/xdg), then the program's folder and its\n"
            "../etc/xdg/tw-viewer/; the first file that sets a key wins.\n"
            "'tw-library config' shows the result."));
        parser.addPositionalArgument(QStringLiteral("file"),
                                     QStringLiteral("The exchange file to open."),
                                     QStringLiteral("[FILE]"));
    }
};

}  // namespace

StartupOptions::Request StartupOptions::Parse(const QStringList& arguments) {
    Parser p;
    // parse, unlike process, neither prints nor exits on an unknown option, and its result is
    // ignored, so a dash-led file name never stops the run.
    p.parser.parse(arguments);  // unknown options belong to the file's name
    // Version is checked first, so a command line with both --help and --version prints only the
    // version.
    if (p.parser.isSet(p.version)) return Request::Version;
    // --help-all is looked up by name because no option object for it is kept here.
    if (p.parser.isSet(p.help) || p.parser.isSet(QStringLiteral("help-all"))) return Request::Help;
    return Request::Run;
}

QString StartupOptions::HelpText() { return Parser().parser.helpText(); }

QString StartupOptions::VersionText() {
    return QCoreApplication::applicationName() + QLatin1Char(' ') +
           QCoreApplication::applicationVersion() + QLatin1Char('\n');
}

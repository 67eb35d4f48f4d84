// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandLine.h"

#include "cli/Invocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

const char* const Introduction =
    "Reads Tomewright exchange files (.spel, .sbok) and imports them into the spell library.\n"
    "\n"
    "Commands:\n";

const char* const Afterword =
    "\n"
    "FILTERS: --name TEXT and --caster TEXT match a part of the name or author, ignoring\n"
    "case; --school S matches a whole school name ignoring case (repeat for any of them);\n"
    "--level L matches the level exactly; --text QUERY takes the spells whose name,\n"
    "description, components, range, duration, area, saving throw or caster hold every\n"
    "word of QUERY, ignoring case and accents: \"a phrase\" in order, necro* for words\n"
    "that start so, -word for none of it (--text=-word). search QUERY is its short form.\n"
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

// In the Commands block a synopsis stands two columns in and its text at a
// fixed column, beside the synopsis when a blank fits between them, otherwise
// on the lines below.
constexpr qsizetype Indent = 2;
constexpr qsizetype TextColumn = 34;

// The strict < keeps at least one blank between synopsis and text: 'show [--format json|csv] FILE'
// is 29 characters, 2 + 29 = 31, so three blanks and the first text line follow on the same line;
// the import synopsis is far longer, so all its text lines go below, each indented 34.
QString UsageLines(const Command& command, const Usage& usage) {
    QString synopsis = QString::fromLatin1(command.name);
    if (*usage.synopsis != '\0') synopsis += u' ' + QString::fromLatin1(usage.synopsis);
    // split keeps empty parts, so the list always holds at least one line and takeFirst has one to
    // take even when text is empty.
    QStringList text = QString::fromLatin1(usage.text).split(u'\n');
    QString lines = QString(Indent, u' ') + synopsis;
    if (Indent + synopsis.size() < TextColumn) {
        lines += QString(TextColumn - Indent - synopsis.size(), u' ') + text.takeFirst();
    }
    lines += u'\n';
    for (const QString& line : text) lines += QString(TextColumn, u' ') + line + u'\n';
    return lines;
}

// "show, check, ... or cards".
QString CommandNames() {
    // Names in table order, the last joined with ' or ' and the rest with commas; it becomes the
    // help text of the command positional argument, and takeLast needs at least one command in the
    // table.
    QStringList names;
    for (const Command& command : CommandTable::Commands()) {
        names.append(QString::fromLatin1(command.name));
    }
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

// Each option is registered under its long name, with its one-letter alias only as an extra, so
// the parser is always asked by the long name.
QString LongName(Option option) { return QString::fromLatin1(CommandTable::Facts(option).name); }

}  // namespace

// Registers every table option, the hidden ones flagged out of --help, beside --help and
// --version; the command and files positional arguments only name them in help, since the parser
// puts every positional argument in one list whose first item is the command.
CommandLine::CommandLine(const QStringList& arguments) {
    m_parser.setApplicationDescription(Description());
    m_parser.addHelpOption();
    m_parser.addVersionOption();
    for (const OptionFacts& facts : CommandTable::Options()) {
        QStringList names{QString::fromLatin1(facts.name)};
        if (facts.shortName != 0) names.prepend(QString(QLatin1Char(facts.shortName)));
        QCommandLineOption option(names, QString::fromLatin1(facts.description),
                                  QString::fromLatin1(facts.valueName));
        if (facts.hidden) option.setFlags(QCommandLineOption::HiddenFromHelp);
        m_parser.addOption(option);
    }
    m_parser.addPositionalArgument(QStringLiteral("command"), CommandNames());
    m_parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Exchange files."),
                                   QStringLiteral("FILE..."));
    // parse only records the result: nothing is printed and nothing exits here, so Chosen and
    // Misuse can be asked before Run; --help, --version and malformed options are acted on when
    // Run calls process.
    m_parser.parse(arguments);
}

QString CommandLine::Description() {
    QString text = QString::fromLatin1(Introduction);
    for (const Command& command : CommandTable::Commands()) {
        for (const Usage& usage : command.usage) text += UsageLines(command, usage);
    }
    return text + QString::fromLatin1(Afterword);
}

const Command* CommandLine::Chosen() const {
    // value(0) is an empty string when no positional argument is given, and no command has an
    // empty name, so that case yields nullptr too.
    return CommandTable::Find(m_parser.positionalArguments().value(0));
}

std::optional<QString> CommandLine::MisplacedOption() const {
    // Options are visited in the order the table first names them, each once thanks to seen; the
    // first one set that the chosen command does not take is reported with every command that
    // takes it, e.g. 'show --backs' gives '--backs belongs to cards'. With no command or an
    // unknown one, any command option that is set counts as misplaced; --library is in no
    // command's list, so it is never reported.
    const Command* chosen = Chosen();
    std::vector<Option> seen;
    for (const Command& command : CommandTable::Commands()) {
        for (const Option option : command.options) {
            if (std::ranges::find(seen, option) != seen.end()) continue;
            seen.push_back(option);
            if (!IsSet(option) || (chosen != nullptr && chosen->Takes(option))) continue;
            QStringList owners;
            for (const Command& owner : CommandTable::Commands()) {
                if (owner.Takes(option)) owners.append(QString::fromLatin1(owner.name));
            }
            return QStringLiteral("--%1 belongs to %2")
                .arg(LongName(option), owners.join(QStringLiteral(", ")));
        }
    }
    return std::nullopt;
}

std::optional<QString> CommandLine::Misuse() const {
    const QStringList arguments = m_parser.positionalArguments();
    // The order decides which error wins: a misplaced option is reported before an unknown
    // command, so 'foo --backs' names cards rather than foo.
    if (arguments.isEmpty()) return QStringLiteral("no command given");
    if (std::optional<QString> misplaced = MisplacedOption()) return misplaced;
    const Command* chosen = Chosen();
    if (chosen == nullptr) return QStringLiteral("unknown command '%1'").arg(arguments.first());
    // The count leaves out the command name itself; named tells whether the command's NAME switch,
    // such as --add for schools, is set.
    return chosen->FileMisuse(arguments.size() - 1,
                              chosen->namesWith.has_value() && IsSet(*chosen->namesWith));
}

int CommandLine::Run(QCoreApplication& app, CardsModule& cards, QTextStream& out,
                     QTextStream& err) {
    // process parses the application's arguments again and exits on --help, --version or a
    // malformed option before any settings are read.
    m_parser.process(app);
    if (const std::optional<QString> misuse = Misuse()) return Refuse(err, *misuse);

    const QString programFolder = LibrarySettings::ProgramFolder();
    LibrarySettings settings = LibrarySettings::Load(programFolder);
    // --library replaces whatever path Load found and is recorded as the path's source; a relative
    // path is resolved against the current folder.
    if (IsSet(Option::Library)) {
        settings.pathSource = QStringLiteral("--library");
        settings.path = LibrarySettings::Resolve(Value(Option::Library), QDir::currentPath());
    }
    // Chosen() is not null here, because Misuse has already refused a missing or unknown command.
    return Chosen()->handler(Invocation{*this, settings, programFolder, cards, out, err});
}

bool CommandLine::IsSet(Option option) const { return m_parser.isSet(LongName(option)); }

QString CommandLine::Value(Option option) const { return m_parser.value(LongName(option)); }

// IsSet tells an empty given value such as --format= from an absent one: the empty string is
// returned, and the callers then refuse it as unknown format ''.
QString CommandLine::Value(Option option, const QString& fallback) const {
    return IsSet(option) ? Value(option) : fallback;
}

QStringList CommandLine::Values(Option option) const { return m_parser.values(LongName(option)); }

// Every positional argument after the command name: FILEs, NAMEs, a ROLE or the words of a search
// QUERY.
QStringList CommandLine::Files() const { return m_parser.positionalArguments().mid(1); }

SpellFilter CommandLine::Filter() const {
    SpellFilter filter;
    filter.name = Value(Option::Name);
    filter.schools = Values(Option::School);
    // level stays unset unless --level is given and text is parsed only when --text is; name,
    // caster and schools are simply empty when absent.
    if (IsSet(Option::Level)) filter.level = Value(Option::Level);
    filter.caster = Value(Option::Caster);
    if (IsSet(Option::Text)) filter.text = TextQuery::Parse(Value(Option::Text));
    return filter;
}

bool CommandLine::Filtered() const {
    // --spellbook does not count as a filter here, so callers can refuse a spellbook given
    // together with filters.
    return IsSet(Option::Name) || IsSet(Option::School) || IsSet(Option::Level) ||
           IsSet(Option::Caster) || IsSet(Option::Text);
}

int CommandLine::Refuse(QTextStream& err, const QString& message) {
    // Status 2 marks a usage error, apart from the 1 that a failing command ends with.
    err << "tw-library: " << message << "\n"
        << "Try 'tw-library --help' for more information." << Qt::endl;
    return 2;
}

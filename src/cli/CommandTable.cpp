// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandTable.h"

#include "cli/CardsCommand.h"
#include "cli/CommandLine.h"
#include "cli/ConfigCommand.h"
#include "cli/CopyCommand.h"
#include "cli/DiffCommand.h"
#include "cli/ExchangeCommands.h"
#include "cli/Invocation.h"
#include "cli/LibraryCommands.h"
#include "cli/ReadbackCommands.h"
#include "cli/RightsCommand.h"
#include "cli/SearchCommand.h"
#include "cli/SpellCommand.h"
#include "cli/UpgradeCommand.h"
#include "cli/VerifyCommand.h"
#include "exchange/FileType.h"
#include "model/PaperSizes.h"
#include "model/TrimBlanks.h"
#include "model/WholeFile.h"
#include "print/CardSize.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

using enum Option;

// The files the commands read and write, by the endings the programs judge
// them by.
constexpr Offering ExchangeFiles{Offer::Files, "spel sbok"};
// No endings are given, so completion offers any file; --schools uses it, whose file holds school
// names one a line.
constexpr Offering AnyFile{Offer::Files};
// What --library, --from and --to offer for their value.
constexpr Offering Libraries{Offer::Library};

// In the order --help lists them; each at the index of its Option.
constexpr OptionFacts OptionTable[] = {
    {.option = Format,
     .name = "format",
     .valueName = "format",
     .description = "show: json (default) or csv; spells: text (default), json or csv; "
                    "spellbooks: text (default) or json.",
     .value = {Offer::Words, "text json csv"}},
    {.option = Name,
     .name = "name",
     .valueName = "text",
     .description = "Spells whose name holds TEXT."},
    {.option = School,
     .name = "school",
     .valueName = "school",
     .description = "Spells of school S (repeat for any of them).",
     .value = {Offer::School}},
    {.option = Level,
     .name = "level",
     .valueName = "level",
     .description = "Spells of exactly level L."},
    {.option = Caster,
     .name = "caster",
     .valueName = "text",
     .description = "Spells whose author holds TEXT."},
    {.option = Spellbook,
     .name = "spellbook",
     .valueName = "name",
     .description = "spells, export, cards: the stored spellbook NAME, in any letter case."},
    {.option = Output,
     .name = "output",
     .valueName = "file",
     .description = "export, cards: the file to write.",
     .shortName = 'o',
     .value = {Offer::Files, "spel sbok pdf"}},
    {.option = Lossy,
     .name = "lossy",
     .description = "export: write a stated replacement for what cannot be written exactly, "
                    "and list each spell changed."},
    {.option = SkipMissing,
     .name = "skip-missing",
     .description = "export, cards: leave out listed spells the library does not hold."},
    {.option = Backs,
     .name = "backs",
     .description = "cards: a page of backs after each page of fronts, each behind its card."},
    {.option = Duplex,
     .name = "duplex",
     .valueName = "edge",
     .description = "cards: the edge the sheet turns over for the backs: long (default) "
                    "or short.",
     .value = {Offer::Words, "long short"}},
    {.option = Page,
     .name = "page",
     .valueName = "size",
     .description = "cards: the paper, by libpaper's names: a4, a5, letter, legal, ...; "
                    "by default the system's (PAPERSIZE, /etc/papersize), else a4."},
    {.option = CardDimensions,
     .name = "card-size",
     .valueName = "size",
     .description = "cards: standard (63 x 88 mm, nine to an A4 page; default) or large "
                    "(A6, 105 x 148 mm, four to an A4 page).",
     .value = {Offer::Words, "standard large"}},
    {.option = Printer,
     .name = "printer",
     .valueName = "name",
     .description = "cards: send the cards to the CUPS printer NAME (through lp) instead of "
                    "writing -o FILE."},
    {.option = Library,
     .name = "library",
     .valueName = "path",
     .description = "The spell library to use.",
     .value = Libraries},
    {.option = Schools,
     .name = "schools",
     .valueName = "file",
     .description = "create: the school names, one a line.",
     .value = AnyFile},
    {.option = NoReplaceList,
     .name = "no-replace-list",
     .description = "import: keep the list of a spellbook the library holds."},
    {.option = NoReplaceDetails,
     .name = "no-replace-details",
     .description = "import: keep the header of a spellbook the library holds."},
    {.option = NoOverwrite,
     .name = "no-overwrite",
     .description = "import: leave the spells the library holds as they are."},
    {.option = From,
     .name = "from",
     .valueName = "library",
     .description = "copy: the library to copy.",
     .value = Libraries},
    {.option = To,
     .name = "to",
     .valueName = "library",
     .description = "copy: the library to copy into.",
     .value = Libraries},
    {.option = Merge,
     .name = "merge",
     .description = "copy: import into a library that holds spells, by the import rules."},
    {.option = Read,
     .name = "read",
     .description = "grant: reading only: the lists, spells, spellbooks, export, cards."},
    {.option = Write, .name = "write", .description = "grant: reading and importing."},
    {.option = Add,
     .name = "add",
     .description = "schools: add the NAMEs the library's list of schools lacks."},
    {.option = Text,
     .name = "text",
     .valueName = "query",
     .description = "Spells whose text holds QUERY's words (see FILTERS)."},
    // Shell completion asks for the schools at each Tab; a library on a server
    // would be connected to for that, so this gives none of a server's.
    {.option = Complete,
     .name = "complete",
     .description = "schools: only those of a library file; nothing for a server's.",
     .hidden = true},
};

// Facts indexes OptionTable by the enum's value, so each row must stand at its option's index and
// the table must end at Complete; a row out of place, missing or extra fails the static_assert and
// the build instead of handing out the wrong option's facts at run time.
constexpr bool OptionsInOrder() {
    for (std::size_t i = 0; i < std::size(OptionTable); ++i) {
        if (static_cast<std::size_t>(OptionTable[i].option) != i) return false;
    }
    return std::size(OptionTable) == static_cast<std::size_t>(Complete) + 1;
}
static_assert(OptionsInOrder(), "each option stands at the index of its Option, once");

// The file's kind as the window judges it by its name.
FileKind KindOfName(const QString& path) {
    // Only the file name is judged, without its folders and with its blanks trimmed, and the file
    // itself is not opened.
    return KindOfFileTitle(TrimBlanks(QFileInfo(path).fileName()));
}

int RunShow(const Invocation& call) {
    // The format defaults to json; an empty --format= counts as set, so it is refused as unknown
    // format '' rather than taken as json.
    const QString format = call.line.Value(Format, QStringLiteral("json"));
    if (format != u"json" && format != u"csv") {
        return call.Refuse(QStringLiteral("unknown format '%1'").arg(format));
    }
    // first() cannot fail here: FileCount::One has been checked before any handler runs.
    return ExchangeCommands::Show(
        call.line.Files().first(),
        format == u"csv" ? ExchangeCommands::Format::Csv : ExchangeCommands::Format::Json, call.out,
        call.err);
}

int RunCheck(const Invocation& call) {
    // At least one file is guaranteed by FileCount::AtLeastOne; check takes no options.
    return ExchangeCommands::Check(call.line.Files(), call.out);
}

int RunCreate(const Invocation& call) {
    // Value gives an empty path when --schools is not given, and Create receives it as is.
    return LibraryCommands::Create(call.settings, call.line.Value(Schools), call.out, call.err);
}

int RunImport(const Invocation& call) {
    const QStringList files = call.line.Files();
    // Every file is checked before anything is imported, so one spell file among spellbooks
    // refuses the whole run; the check goes by name only, as KindOfName judges it, and files of
    // any other kind pass.
    if (call.line.IsSet(NoReplaceList) || call.line.IsSet(NoReplaceDetails)) {
        for (const QString& file : files) {
            if (KindOfName(file) == SpellFile) {
                return call.Refuse(QStringLiteral("--no-replace-list and --no-replace-details "
                                                  "apply to spellbook files only; '%1' is a "
                                                  "spell file")
                                       .arg(file));
            }
        }
    }
    LibraryCommands::ImportOptions options;
    // The switches keep what the library holds, so each field is their negation: with no switch an
    // import replaces a stored spellbook's list and header and overwrites stored spells.
    options.replaceSpellList = !call.line.IsSet(NoReplaceList);
    options.replaceDetails = !call.line.IsSet(NoReplaceDetails);
    options.overwrite = !call.line.IsSet(NoOverwrite);
    return LibraryCommands::Import(call.settings, files, options, call.out, call.err);
}

int RunSchools(const Invocation& call) {
    // --complete is tested first and refused with --add; with --add the Files are the NAMEs, at
    // least one by the namesWith rule, while without it FileCount::None has already refused any
    // argument.
    if (call.line.IsSet(Complete)) {
        if (call.line.IsSet(Add)) return call.Refuse(QStringLiteral("--complete adds no school"));
        return LibraryCommands::SchoolsOfFile(call.settings, call.out);
    }
    if (call.line.IsSet(Add))
        return LibraryCommands::AddSchools(call.settings, call.line.Files(), call.out);
    return LibraryCommands::Schools(call.settings, call.out);
}

int RunCopy(const Invocation& call) {
    // The parser makes no option required, so copy checks both here; --merge alone stays optional.
    if (!call.line.IsSet(From) || !call.line.IsSet(To)) {
        return call.Refuse(QStringLiteral("copy needs --from LIBRARY and --to LIBRARY"));
    }
    // Both libraries are resolved against the current folder, as --library is in CommandLine::Run.
    const QString base = QDir::currentPath();
    return CopyCommand::Copy(call.settings, LibrarySettings::Resolve(call.line.Value(From), base),
                             LibrarySettings::Resolve(call.line.Value(To), base),
                             call.line.IsSet(Merge), call.out);
}

int RunConfig(const Invocation& call) {
    // Files gets the same program folder that Run passed to LibrarySettings::Load.
    return ConfigCommand::Config(call.settings, LibrarySettings::Files(call.programFolder),
                                 call.out);
}

// The --format of spells (with csv) and spellbooks (without), or nothing
// when it is none of theirs.
std::optional<ReadbackCommands::Format> ReadbackFormat(const Invocation& call, bool csv) {
    // The default is text; csv is accepted only when csv is true, so spellbooks --format csv gives
    // nullopt and the caller's 'unknown format 'csv''; any other word, and an empty value, do the
    // same.
    const QString format = call.line.Value(Format, QStringLiteral("text"));
    if (format == u"json") return ReadbackCommands::Format::Json;
    if (format == u"csv" && csv) return ReadbackCommands::Format::Csv;
    if (format == u"text") return ReadbackCommands::Format::Text;
    return std::nullopt;
}

// A query that holds no word would take every spell or none, never what
// was meant.
std::optional<QString> EmptyQuery(const TextQuery& query) {
    // The refusal quotes the query as query.Text() gives it.
    if (!query.IsEmpty()) return std::nullopt;
    return QStringLiteral("the query '%1' holds no word to search for").arg(query.Text());
}

int RunSpells(const Invocation& call) {
    // The checks run in this order: format, an empty --text query, then --spellbook against
    // filters, so a bad format is reported first.
    const auto format = ReadbackFormat(call, true);
    if (!format) {
        return call.Refuse(QStringLiteral("unknown format '%1'").arg(call.line.Value(Format)));
    }
    // The empty-query check runs only when --text is given, since otherwise the filter holds no
    // query to judge.
    if (call.line.IsSet(Text)) {
        // This Filter() is built only to test its query; a fresh one is built for the call below.
        if (const auto empty = EmptyQuery(call.line.Filter().text)) return call.Refuse(*empty);
    }
    std::optional<QString> spellbook;
    // The optional keeps --spellbook= with an empty name apart from no --spellbook at all.
    if (call.line.IsSet(Spellbook)) spellbook = call.line.Value(Spellbook);
    // Filtered() does not count --spellbook, so this refuses a spellbook together with any of
    // --name, --school, --level, --caster or --text.
    if (spellbook && call.line.Filtered()) {
        return call.Refuse(QStringLiteral("--spellbook lists a whole spellbook; no filters"));
    }
    return ReadbackCommands::Spells(call.settings, spellbook, call.line.Filter(), *format, call.out,
                                    call.err);
}

int RunSearch(const Invocation& call) {
    const auto format = ReadbackFormat(call, true);
    if (!format) {
        return call.Refuse(QStringLiteral("unknown format '%1'").arg(call.line.Value(Format)));
    }
    SpellFilter filter = call.line.Filter();
    // The QUERY words are the positional arguments joined by single spaces: the arguments "fire
    // ball" (one argument, quotes included) and necro* give the query "fire ball" necro*. --text
    // is not among search's options, so MisplacedOption has refused it and this is the only text
    // query.
    filter.text = TextQuery::Parse(call.line.Files().join(u' '));
    if (const auto empty = EmptyQuery(filter.text)) return call.Refuse(*empty);
    return SearchCommand::Search(call.settings, filter, *format, call.out, call.err);
}

int RunDiff(const Invocation& call) {
    const auto format = ReadbackFormat(call, true);
    if (!format) {
        return call.Refuse(QStringLiteral("unknown format '%1'").arg(call.line.Value(Format)));
    }
    // The default is text, as for spells, and csv is accepted.
    return DiffCommand::Diff(call.settings, call.line.Files().first(), *format, call.out, call.err);
}

int RunSpell(const Invocation& call) {
    // The NAME is the single positional argument, its count checked by FileCount::One.
    return SpellCommand::Spell(call.settings, call.line.Files().first(),
                               SpellCommand::OutputColumns(), call.out, call.err);
}

int RunSpellbooks(const Invocation& call) {
    // csv is false: spellbooks accepts only text and json.
    const auto format = ReadbackFormat(call, false);
    if (!format) {
        return call.Refuse(QStringLiteral("unknown format '%1'").arg(call.line.Value(Format)));
    }
    return ReadbackCommands::Spellbooks(call.settings, *format, call.out);
}

int RunExport(const Invocation& call) {
    // The parser does not require -o, so export checks it before anything else.
    if (!call.line.IsSet(Output)) return call.Refuse(QStringLiteral("export needs -o FILE"));
    ReadbackCommands::ExportOptions options;
    options.filter = call.line.Filter();
    if (call.line.IsSet(Spellbook)) options.spellbook = call.line.Value(Spellbook);
    if (options.spellbook && call.line.Filtered()) {
        return call.Refuse(QStringLiteral("--spellbook exports a whole spellbook; no filters"));
    }
    // --skip-missing is refused without --spellbook, the same rule cards keeps.
    if (!options.spellbook && call.line.IsSet(SkipMissing)) {
        return call.Refuse(QStringLiteral("--skip-missing belongs to --spellbook"));
    }
    options.output = call.line.Value(Output);
    // Unless the output names standard output, its name must be of the kind being written: 'export
    // --spellbook Mage -o mage.spel' is refused with 'a spellbook is written to a .sbok file', and
    // filtered spells to mage.sbok with 'spells are written to a .spel file'.
    if (!WholeFile::IsStandardOutput(options.output) &&
        KindOfName(options.output) != (options.spellbook ? SpellbookFile : SpellFile)) {
        return call.Refuse(options.spellbook
                               ? QStringLiteral("a spellbook is written to a .sbok file")
                               : QStringLiteral("spells are written to a .spel file"));
    }
    // lossy and skipMissing are read only once every refusal has been passed.
    options.lossy = call.line.IsSet(Lossy);
    options.skipMissing = call.line.IsSet(SkipMissing);
    return ReadbackCommands::ExportFile(call.settings, options, call.out, call.err);
}

int RunCards(const Invocation& call) {
    CardsCommand::Options options;
    // value(0) is empty when no FILE is given, so an empty FILE argument also counts as no file.
    options.file = call.line.Files().value(0);
    if (call.line.IsSet(Spellbook)) options.spellbook = call.line.Value(Spellbook);
    // Each source counts 0 or 1: a FILE with --name gives 2 and is refused, while no source at all
    // gives 0 and passes on to Cards.
    const int sources = int(!options.file.isEmpty()) + int(options.spellbook.has_value()) +
                        int(call.line.Filtered());
    if (sources > 1) {
        return call.Refuse(QStringLiteral("cards takes one of FILE, --spellbook or filters"));
    }
    options.cards.backs = call.line.IsSet(Backs);
    if (call.line.IsSet(Duplex)) {
        // --duplex without --backs is refused; duplex is set only from an accepted value, so
        // without --duplex it keeps the value CardOptions starts with.
        if (!options.cards.backs) return call.Refuse(QStringLiteral("--duplex belongs to --backs"));
        const QString edge = call.line.Value(Duplex);
        // The value is matched exactly, so 'Short' is refused as an unknown duplex edge.
        if (edge != u"long" && edge != u"short")
            return call.Refuse(QStringLiteral("unknown duplex edge '%1'").arg(edge));
        options.cards.duplex =
            edge == u"short" ? CardOptions::Duplex::ShortEdge : CardOptions::Duplex::LongEdge;
    }
    if (call.line.IsSet(SkipMissing) && !options.spellbook) {
        return call.Refuse(QStringLiteral("--skip-missing belongs to --spellbook"));
    }
    // True when both or neither are set, so exactly one of -o and --printer must be given.
    if (call.line.IsSet(Output) == call.line.IsSet(Printer)) {
        return call.Refuse(QStringLiteral("cards needs one of -o FILE and --printer NAME"));
    }
    // The card size is settled before --page, because PageRefusal checks the page against the
    // chosen card's size.
    if (call.line.IsSet(CardDimensions)) {
        const QString size = call.line.Value(CardDimensions);
        // Matched exactly, as --duplex is.
        if (size != u"standard" && size != u"large")
            return call.Refuse(
                QStringLiteral("unknown card size '%1' (standard or large)").arg(size));
        options.cards.size =
            size == u"large" ? CardOptions::Size::Large : CardOptions::Size::Standard;
    }
    // Without --page the module takes the system's paper.
    const QString page = call.line.Value(Page);
    if (call.line.IsSet(Page)) {
        // Named is asked only when --page is given; an unknown name is refused, listing names from
        // SomeNames.
        const std::optional<PaperSizes::Paper> paper = PaperSizes::Named(page);
        if (!paper) {
            return call.Refuse(
                QStringLiteral("unknown page size '%1' (%2)").arg(page, PaperSizes::SomeNames()));
        }
        // Points to millimetres: a paper of 595 x 842 pt gives about 209.9 x 297.0 mm.
        constexpr double MmPerPoint = 25.4 / 72.0;
        // A known paper is still refused when PageRefusal returns a reason for the chosen card
        // size.
        if (const std::optional<QString> refusal = CardSize::PageRefusal(
                page, paper->widthPt * MmPerPoint, paper->heightPt * MmPerPoint,
                CardSize::Of(options.cards.size)))
            return call.Refuse(*refusal);
    }
    options.filter = call.line.Filter();
    options.skipMissing = call.line.IsSet(SkipMissing);
    options.output = call.line.Value(Output);
    options.printer = call.line.Value(Printer);
    options.cards.paper = page;
    return CardsCommand::Cards(call.settings, options, call.cards, call.out, call.err);
}

int RunGrant(const Invocation& call) {
    // Exactly one of --read and --write is needed: both or neither is refused.
    const bool read = call.line.IsSet(Read);
    const bool write = call.line.IsSet(Write);
    if (read == write) return call.Refuse(QStringLiteral("grant takes one of --read and --write"));
    const QString role = call.line.Files().first();
    // An empty argument passes the count check, so an empty ROLE is refused here.
    if (role.isEmpty()) return call.Refuse(QStringLiteral("a ROLE has a name"));
    // Write access for a role that IsPublic recognises is refused before the library settings are
    // looked at.
    if (write && ServerRights::IsPublic(role)) {
        return call.Refuse(
            QStringLiteral("PUBLIC may only read: grant --write to a login or a "
                           "group role"));
    }
    // RightsCommand::FileMisuse gets the command word for its message and decides from the
    // settings whether grant can run against this library.
    if (const std::optional<QString> misuse = RightsCommand::FileMisuse(call.settings, "grant"))
        return call.Refuse(*misuse);
    // write picks Access::Write; otherwise --read was the one given.
    return RightsCommand::Grant(call.settings, role,
                                write ? ServerRights::Access::Write : ServerRights::Access::Read,
                                call.out);
}

int RunRevoke(const Invocation& call) {
    // As for grant: an empty ROLE is refused first, then RightsCommand::FileMisuse decides from
    // the settings whether revoke can run.
    const QString role = call.line.Files().first();
    if (role.isEmpty()) return call.Refuse(QStringLiteral("a ROLE has a name"));
    if (const std::optional<QString> misuse = RightsCommand::FileMisuse(call.settings, "revoke"))
        return call.Refuse(*misuse);
    return RightsCommand::Revoke(call.settings, role, call.out);
}

// upgrade and verify take no options or arguments; the command's own status is the exit status.
int RunUpgrade(const Invocation& call) { return UpgradeCommand::Upgrade(call.settings, call.out); }

// verify's status follows its usage line: 0 when the library is sound, 1 when damaged.
int RunVerify(const Invocation& call) { return VerifyCommand::Verify(call.settings, call.out); }

// In the order --help lists them. The options a command takes are checked in
// the order the table first names them, so the first command's are reported
// first when several are misplaced.
const std::vector<Command>& CommandList() {
    // A function-local static built once on the first call; the span Commands returns and the
    // pointers Find returns refer into it for the rest of the program. Fields an entry does not
    // write keep Command's defaults: argument FILE, printsCards false, no namesWith and no
    // offering.
    static const std::vector<Command> commands{
        {.name = "show",
         .files = FileCount::One,
         .options = {Format},
         .usage = {{"[--format json|csv] FILE", "print the spells of FILE"}},
         .handler = RunShow,
         .arguments = ExchangeFiles,
         .values = {{Format, {Offer::Words, "json csv"}}}},
        {.name = "check",
         .files = FileCount::AtLeastOne,
         .options = {},
         .usage = {{"FILE...", "read each FILE and report its spell count"}},
         .handler = RunCheck,
         .arguments = ExchangeFiles},
        {.name = "create",
         .files = FileCount::None,
         .options = {Schools},
         .usage = {{"[--schools FILE]",
                    "make a new spell library with the standard schools,\n"
                    "or the names of FILE, one a line"}},
         .handler = RunCreate},
        {.name = "diff",
         .files = FileCount::One,
         .options = {Format},
         .usage = {{"FILE [--format text|json|csv]",
                    "list each spell of FILE as new, the same as the\n"
                    "stored spell, or different (with the fields that\n"
                    "differ), as an import would find it"}},
         .handler = RunDiff,
         .arguments = ExchangeFiles},
        {.name = "import",
         .files = FileCount::AtLeastOne,
         .options = {NoReplaceList, NoReplaceDetails, NoOverwrite},
         .usage = {{"[--no-replace-list] [--no-replace-details] [--no-overwrite] FILE...",
                    "import the spells, or the spellbook, of each FILE"}},
         .handler = RunImport,
         .arguments = ExchangeFiles},
        {.name = "schools",
         .files = FileCount::None,
         .options = {Add, Complete},
         .usage = {{"", "print the library's schools, one a line"},
                   {"--add NAME...",
                    "add each NAME the list lacks (any letter case counts\n"
                    "as held) and print what was added"}},
         .handler = RunSchools,
         .namesWith = Add},
        {.name = "copy",
         .files = FileCount::None,
         .options = {From, To, Merge},
         .usage = {{"--from A --to B [--merge]",
                    "copy the whole library A into library B (a file or a\n"
                    "postgresql:// URI, made by create); without --merge\n"
                    "B must hold no spells or spellbooks"}},
         .handler = RunCopy},
        {.name = "config",
         .files = FileCount::None,
         .options = {},
         .usage = {{"", "print the settings in force and where each came from"}},
         .handler = RunConfig},
        {.name = "spells",
         .files = FileCount::None,
         .options = {Name, School, Level, Caster, Text, Spellbook, Format},
         .usage = {{"[FILTERS | --spellbook NAME] [--format text|json|csv]",
                    "list the stored spells, ordered by name (by how\n"
                    "well they match with --text), or the spells of a\n"
                    "stored spellbook in its order"}},
         .handler = RunSpells},
        {.name = "search",
         .files = FileCount::AtLeastOne,
         .argument = "QUERY",
         .options = {Name, School, Level, Caster, Format},
         .usage = {{"QUERY... [FILTERS] [--format text|json|csv]",
                    "the spells whose text holds QUERY's words, best\n"
                    "first, each with the line where they are found"}},
         .handler = RunSearch},
        {.name = "spell",
         .files = FileCount::One,
         .argument = "NAME",
         .options = {},
         .usage = {{"NAME", "print the stored spell NAME, every field labelled"}},
         .handler = RunSpell},
        {.name = "spellbooks",
         .files = FileCount::None,
         .options = {Format},
         .usage = {{"[--format text|json]", "list the stored spellbooks"}},
         .handler = RunSpellbooks,
         .values = {{Format, {Offer::Words, "text json"}}}},
        {.name = "export",
         .files = FileCount::None,
         .options = {Name, School, Level, Caster, Text, Spellbook, Output, Lossy, SkipMissing},
         .usage = {{"[FILTERS] -o FILE.spel", "write the stored spells as a spell file"},
                   {"--spellbook NAME -o FILE.sbok [--skip-missing]",
                    "write a stored spellbook as a spellbook file\n"
                    "(export: --lossy writes what cannot be written\n"
                    "exactly with a stated replacement)"}},
         .handler = RunExport,
         .values = {{Output, {Offer::Files, "spel sbok"}}}},
        {.name = "cards",
         .files = FileCount::AtMostOne,
         .options = {Name, School, Level, Caster, Text, Spellbook, Output, SkipMissing, Backs,
                     Duplex, Page, CardDimensions, Printer},
         .usage =
             {{"(FILE | --spellbook NAME | [FILTERS]) -o OUT.pdf [--backs [--duplex long|short]]\n"
               "[--page SIZE] [--card-size standard|large]",
               "print spell cards, nine to a page (large: four)"},
              {"(FILE | --spellbook NAME | [FILTERS]) --printer NAME [--backs ...] [--page SIZE]",
               "send them to a CUPS printer instead"}},
         .handler = RunCards,
         .printsCards = true,
         .arguments = ExchangeFiles,
         .values = {{Output, {Offer::Files, "pdf"}}}},
        {.name = "grant",
         .files = FileCount::One,
         .argument = "ROLE",
         .options = {Read, Write},
         .usage = {{"ROLE --read|--write",
                    "(the owner of a library on a server) let the\n"
                    "login or group role ROLE read the library, or\n"
                    "read and import; PUBLIC: every login, reading only"}},
         .handler = RunGrant},
        {.name = "revoke",
         .files = FileCount::One,
         .argument = "ROLE",
         .options = {},
         .usage = {{"ROLE", "(the owner) take reading and importing away from ROLE"}},
         .handler = RunRevoke},
        {.name = "upgrade",
         .files = FileCount::None,
         .options = {},
         .usage = {{"", "(the owner) bring the library up to this version"}},
         .handler = RunUpgrade},
        {.name = "verify",
         .files = FileCount::None,
         .options = {},
         .usage = {{"",
                    "check the whole library: a line for each damage\n"
                    "(\"damaged: ...\") and each state it allows but\n"
                    "may not be meant (\"note: ...\"), then whether it\n"
                    "is sound; ends 0 when sound, 1 when damaged"}},
         .handler = RunVerify},
    };
    return commands;
}

}  // namespace

namespace CommandTable {

// The rows in --help order, which the static_assert makes the same as Option order.
std::span<const OptionFacts> Options() { return OptionTable; }

// A direct index with no bounds check, valid for every Option up to Complete by the static_assert.
const OptionFacts& Facts(Option option) { return OptionTable[static_cast<std::size_t>(option)]; }

// A view of the static list, valid for the life of the program.
std::span<const Command> Commands() { return CommandList(); }

// An exact, case-sensitive match against the Latin-1 names, so 'Show' finds nothing; an empty name
// matches no command, which gives Chosen nullptr when no command is given.
const Command* Find(QStringView name) {
    const std::vector<Command>& commands = CommandList();
    const auto found = std::ranges::find_if(commands, [name](const Command& command) {
        return name == QLatin1StringView(command.name);
    });
    return found == commands.end() ? nullptr : &*found;
}

}  // namespace CommandTable

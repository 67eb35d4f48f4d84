// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/LibraryCommands.h"

#include "cli/ExchangeCommands.h"
#include "cli/ExchangeFile.h"
#include "cli/TerminalText.h"
#include "library/CheckedSpells.h"
#include "library/TW_Library.h"
#include "library/engine/LibraryEngine.h"
#include "library/engine/LibraryFile.h"
#include "library/engine/ServerAddress.h"
#include "model/SmallFile.h"
#include "model/TrimBlanks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Paths are shown with the platform's separators, then escaped so no control character in a file
// name reaches the terminal raw.
QString Shown(const QString& path) { return TerminalText::Escape(QDir::toNativeSeparators(path)); }

// Names one a line; blank lines are skipped and blanks around a name dropped.
bool ReadSchools(const QString& path, QStringList& schools, QString& problem) {
    // Any outcome but Read leaves schools untouched and hands SmallFile's problem text to the
    // caller.
    const SmallFile::Result file = SmallFile::Read(path);
    if (file.outcome != SmallFile::Outcome::Read) {
        problem = file.problem;
        return false;
    }
    QByteArrayView text(file.bytes);
    // A UTF-8 byte order mark is dropped so it does not become part of the first name.
    if (text.startsWith("\xEF\xBB\xBF")) text = text.sliced(3);
    const QString lines = QString::fromUtf8(text);
    // Splitting on LF and chopping one trailing CR takes LF and CRLF files alike:
    // "Abjuration\r\n\r\nEvocation" splits into "Abjuration\r", "\r" and "Evocation", and after
    // the chop and trim gives two names, the empty middle line skipped.
    for (QStringView line : QStringView(lines).split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        const QStringView name = TrimBlanks(line);
        if (!name.isEmpty()) schools.append(name.toString());
    }
    return true;
}

// One phrase for the three counts, used by the success line and by the kept part of a failure
// line: counts 2, 1 and 0 give "2 spells added, 1 overwritten, 0 left alone", with "spells" plural
// even for one.
QString Summary(const ImportCounts& counts) {
    return QStringLiteral("%1 spells added, %2 overwritten, %3 left alone")
        .arg(counts.added)
        .arg(counts.overwritten)
        .arg(counts.leftAlone);
}

}  // namespace

namespace LibraryCommands {

int Create(const LibrarySettings& settings, const QString& schoolsFile, QTextStream& out,
           QTextStream& err) {
    // The standard schools are the default; a schools file replaces them wholly rather than adding
    // to them, which is why the list is cleared before the file is read. A file of blank lines
    // leaves an empty list, which is passed on as it is.
    QStringList schools = LibraryFile::StandardSchools();
    if (!schoolsFile.isEmpty()) {
        schools.clear();
        QString problem;
        if (!ReadSchools(schoolsFile, schools, problem)) {
            err << "tw-library: cannot read " << Shown(schoolsFile) << ": " << problem << Qt::endl;
            // Returning here, before LibraryEngine::Create, means an unreadable schools file
            // creates nothing.
            return 1;
        }
    }
    // No status from Create is checked here; the success line follows whenever it returns, with
    // the count of the names passed in.
    LibraryEngine::Create(settings, schools);
    out << "Created the spell library " << TerminalText::Escape(LibraryEngine::Shown(settings.path))
        << " with " << schools.size() << " schools" << Qt::endl;
    return 0;
}

int Import(const LibrarySettings& settings, const QStringList& files, const ImportOptions& options,
           QTextStream& out, QTextStream& err) {
    TW_Library library(settings);
    // The connection failure is thrown before any file is loaded, so no file is reported on when
    // the library cannot be reached.
    if (const auto& failure = library.ConnectionFailure()) throw *failure;
    // A failed file sets status to 1 and the loop goes on to the next; only damage to the library
    // ends the loop early.
    int status = 0;
    for (const QString& file : files) {
        ExchangeFile exchange;
        // Paths, names and messages come from files and the library: no control
        // character of theirs reaches the terminal raw.
        const QString shownFile = Shown(file);
        // A file Load rejects is reported with the shared message for a file of the wrong type,
        // and nothing of it is imported.
        if (!exchange.Load(file)) {
            err << shownFile << ": " << ExchangeCommands::InvalidTypeMessage << "; nothing imported"
                << Qt::endl;
            status = 1;
            continue;
        }
        if (exchange.error) {
            // Only a file read to its end is imported, never a part of one.
            err << shownFile << ": " << TerminalText::Escape(exchange.error->Message())
                << "; nothing imported" << Qt::endl;
            status = 1;
            continue;
        }
        // The header values as the window's spellbook panel hands them back: trimmed.
        const SpellbookHeader header = exchange.file.header.Trimmed();
        // The spells are passed through CheckedSpells together with the rows the file was read
        // from before either kind of import.
        const TW_SpellCollection checked = CheckedSpells(exchange.file.spells, exchange.rows);
        ImportCounts counts;
        try {
            // A spell file takes only the overwrite option; the header and the two replace options
            // are used only for a spellbook file.
            if (exchange.kind == SpellFile) {
                counts = library.ImportSpells(checked, options.overwrite);
            } else {
                counts = library.ImportSpellbook(header, checked, options.replaceSpellList,
                                                 options.replaceDetails, options.overwrite);
            }
        } catch (const TW_Error& e) {
            // The description, without the name of the operation that failed,
            // may end in a sentence of its own; one that says nothing was kept
            // needs no count after it.
            const QString message = TerminalText::Escape(e.Description());
            if (e.Refused() == TW_Error::Refusal::Damaged) {
                // The files after it would meet the same damage: the import stops here.
                err << shownFile << ": " << message << Qt::endl;
                return 1;
            }
            // What the library reports it kept of this file before the failure, summed in the test
            // below.
            const ImportCounts& kept = library.LastImportCounts();
            err << shownFile << ": " << message;
            // The count is left out only when nothing was kept and the message already says so.
            // Otherwise a message ending in a full stop gets a new sentence, as in "disk full."
            // followed by " Kept 3 spells added, 0 overwritten, 0 left alone", and any other gets
            // "; kept ..." after it.
            if (kept.added + kept.overwritten + kept.leftAlone > 0 ||
                !message.contains(QLatin1String("Nothing of this import was kept"))) {
                err << (message.endsWith(u'.') ? " Kept " : "; kept ") << Summary(kept);
            }
            err << Qt::endl;
            status = 1;
            continue;
        }
        // The success line names the file and its counts; a spellbook file adds the book's trimmed
        // name, escaped.
        out << shownFile << ": " << Summary(counts);
        if (exchange.kind == SpellbookFile)
            out << " (spellbook \"" << TerminalText::Escape(header.Name()) << "\")";
        out << Qt::endl;
    }
    return status;
}

int Schools(const LibrarySettings& settings, QTextStream& out) {
    TW_Library library(settings);
    if (const auto& failure = library.ConnectionFailure()) throw *failure;
    // Each school goes on a line of its own, escaped; the flush puts every line out before the
    // status is returned.
    for (const QString& school : library.Fetch_Schools_List())
        out << TerminalText::Escape(school) << '\n';
    out.flush();
    return 0;
}

int SchoolsOfFile(const LibrarySettings& settings, QTextStream& out) {
    // A server address or a path that is not an existing file returns 0 with no output, so
    // completion simply offers no school rather than failing.
    if (ServerAddress::NamesServer(settings.path) || !QFileInfo(settings.path).isFile()) return 0;
    return Schools(settings, out);
}

int AddSchools(const LibrarySettings& settings, const QStringList& names, QTextStream& out) {
    TW_Library library(settings);
    if (const auto& failure = library.ConnectionFailure()) throw *failure;
    // The names the list lacked come back in done.added, the ones it held already in done.held.
    const TW_Library::SchoolsAdded done = library.AddSchools(names);
    for (const QString& school : done.added)
        out << "Added the school \"" << TerminalText::Escape(school) << "\"\n";
    for (const QString& school : done.held) {
        // A held name is trimmed of blanks before it is shown, so the message quotes it as the
        // list holds it.
        out << "The list of schools holds \"" << TerminalText::Escape(TrimBlanks(school))
            << "\" already; left as it is\n";
    }
    // The singular is used only for exactly one: "1 school added", but "0 schools added" and "2
    // schools added".
    out << done.added.size() << (done.added.size() == 1 ? " school" : " schools") << " added"
        << Qt::endl;
    return 0;
}

}  // namespace LibraryCommands

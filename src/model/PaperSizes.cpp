// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/PaperSizes.h"

#include "model/SmallFile.h"

#include "model/TW_Error.h"

#include <QFile>

#include <cmath>
#include <iterator>

namespace {

// 72 points to the inch over 25.4 millimetres to the inch; e.g. a4's 210 mm becomes 210 × 72 /
// 25.4 ≈ 595.3 points.
constexpr double PointsPerMm = 72.0 / 25.4;

struct Entry {
    const char* name;
    double width;  // in the unit below
    double height;
    // True when width and height are in millimetres, false when they are already in points.
    bool millimetres;
};

// libpaper's own table, in its order, so a name that works for the system's
// other programs works here too.
constexpr Entry Table[] = {
    {"a4", 210, 297, true},
    {"letter", 612, 792, false},
    {"note", 612, 792, false},
    {"legal", 612, 1008, false},
    {"executive", 522, 756, false},
    {"halfletter", 396, 612, false},
    {"halfexecutive", 378, 522, false},
    {"11x17", 792, 1224, false},
    {"statement", 396, 612, false},
    {"folio", 612, 936, false},
    {"quarto", 610, 780, false},
    {"10x14", 720, 1008, false},
    {"ledger", 1224, 792, false},
    {"tabloid", 792, 1224, false},
    {"a0", 841, 1189, true},
    {"a1", 594, 841, true},
    {"a2", 420, 594, true},
    {"a3", 297, 420, true},
    {"a5", 148, 210, true},
    {"a6", 105, 148, true},
    {"a7", 74, 105, true},
    {"a8", 52, 74, true},
    {"a9", 37, 52, true},
    {"a10", 26, 37, true},
    {"b0", 1000, 1414, true},
    {"b1", 707, 1000, true},
    {"b2", 500, 707, true},
    {"b3", 353, 500, true},
    {"b4", 250, 353, true},
    {"b5", 176, 250, true},
    {"b6", 125, 176, true},
    {"b7", 88, 125, true},
    {"b8", 62, 88, true},
    {"b9", 44, 62, true},
    {"b10", 31, 44, true},
    {"c2", 458, 648, true},
    {"c3", 324, 458, true},
    {"c4", 229, 324, true},
    {"c5", 162, 229, true},
    {"c6", 114, 162, true},
    {"c7", 81, 114, true},
    {"c8", 57, 81, true},
    {"DL", 110, 220, true},
    {"Comm10", 297, 684, false},
    {"Monarch", 279, 540, false},
    {"archE", 2592, 3456, false},
    {"archD", 1728, 2592, false},
    {"archC", 1296, 1728, false},
    {"archB", 864, 1296, false},
    {"archA", 648, 864, false},
    {"flsa", 612, 936, false},
    {"flse", 612, 936, false},
    {"csheet", 1224, 1584, false},
    {"dsheet", 1584, 2448, false},
    {"esheet", 2448, 3168, false},
};

// The first word of libpaper's file: blanks and lines starting with '#' are
// skipped, and the word ends at a blank or a '#'.
QString FirstWord(const QByteArray& text) {
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // A comment runs to its newline; the newline itself is then skipped as a blank on the next
        // pass.
        if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (QChar::isSpace(uchar(c))) {
            ++i;
        } else {
            // E.g. for a comment line followed by "  letter# old", the word is "letter": it ends
            // at the '#'.
            qsizetype end = i;
            while (end < text.size() && !QChar::isSpace(uchar(text[end])) && text[end] != '#')
                ++end;
            return QString::fromLocal8Bit(text.mid(i, end - i));
        }
    }
    // Empty when the text holds only blanks and comments, or nothing at all.
    return {};
}

// Turns an unknown name into an InvalidPropertyValue error that names where the name came from,
// the variable or the file path.
PaperSizes::Paper Known(const QString& name, const QString& where) {
    if (auto paper = PaperSizes::Named(name)) return *paper;
    throw TW_Error(TW_Error::InvalidPropertyValue, QStringLiteral("PaperSizes"),
                   QStringLiteral("%1 names the paper \"%2\", which is no paper size known here "
                                  "(%3).")
                       .arg(where, name, PaperSizes::SomeNames()));
}

}  // namespace

std::optional<PaperSizes::Paper> PaperSizes::Named(const QString& name) {
    for (const Entry& entry : Table) {
        // The match ignores case, but the returned name keeps the table's spelling: "A4" yields a
        // Paper named "a4".
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) != 0) continue;
        const double unit = entry.millimetres ? PointsPerMm : 1.0;
        return Paper{QLatin1String(entry.name), entry.width * unit, entry.height * unit};
    }
    return std::nullopt;
}

std::optional<PaperSizes::Paper> PaperSizes::SmallestHolding(double widthPt, double heightPt) {
    std::optional<Paper> smallest;
    for (const Entry& entry : Table) {
        const Paper paper = *Named(QLatin1String(entry.name));
        // No rotation is tried: a paper counts only when its width and its height each reach the
        // asked ones.
        if (paper.widthPt < widthPt || paper.heightPt < heightPt) continue;
        // Only a strictly smaller area replaces the choice, so among equal areas the earliest
        // entry wins: 612 × 792 gives "letter", not "note".
        if (!smallest || paper.widthPt * paper.heightPt < smallest->widthPt * smallest->heightPt)
            smallest = paper;
    }
    // Empty when nothing in the table is that large in both directions.
    return smallest;
}

PaperSizes::Paper PaperSizes::Default() {
    const QString variable = qEnvironmentVariable("PAPERSIZE");
    // A non-empty PAPERSIZE overrides the file, and an unknown name there throws instead of
    // falling back.
    if (!variable.isEmpty()) return Known(variable, QStringLiteral("PAPERSIZE"));
    QString path = qEnvironmentVariable("PAPERCONF");
    // PAPERCONF names the file; when it is unset or empty, the system-wide path is used.
    if (path.isEmpty()) path = QStringLiteral("/etc/papersize");
    // No file, or one without a word, leaves the paper to the default.
    const SmallFile::Result file = SmallFile::Read(path);
    // A Refused outcome throws PathFileAccess, carrying the reader's problem text.
    if (file.outcome == SmallFile::Outcome::Refused) {
        throw TW_Error(
            TW_Error::PathFileAccess, QStringLiteral("PaperSizes"),
            QStringLiteral("Cannot read the paper setting %1: %2.").arg(path, file.problem));
    }
    const QString word = FirstWord(file.bytes);
    // A word in the file must name a known paper, and the error gives the path as its place.
    if (!word.isEmpty()) return Known(word, path);
    // "a4" is the table's first entry, so Named always has a value here.
    return *Named(QStringLiteral("a4"));
}

// Only examples for error messages, not the full table.
QString PaperSizes::SomeNames() { return QStringLiteral("a4, a5, a3, letter, legal, ..."); }

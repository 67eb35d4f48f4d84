// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/library/LibraryExportCommand.h"

#include "exchange/ExchangeWriter.h"
#include "library/SpellSelection.h"
#include "model/TW_Error.h"
#include "model/WholeFile.h"
#include "ui/toolkit/FileSaveDialog.h"
#include "ui/toolkit/MessageBox.h"
#include "ui/toolkit/PointerScope.h"
#include "ui/toolkit/ShownText.h"

#include <QFileInfo>

namespace {

// A question lists this many changes at most; a box taller than the screen
// would hide its buttons.
constexpr int ListedChanges = 15;

// Each name is shortened for display and put in double quotes, and the names are joined with
// commas: "Fire", "Ice".
QString Quoted(const QStringList& names) {
    QStringList quoted;
    for (const QString& name : names) quoted.append(u'"' + ShownText::Shortened(name) + u'"');
    return quoted.join(QStringLiteral(", "));
}

// Lists at most ListedChanges lines and then one summary line: with 20 changes, 15 lines are
// followed by "and 5 more". With exactly 15 changes the loop ends before the check can fire, so no
// summary is added.
QString ChangesText(const std::vector<ExchangeWriter::Change>& changes) {
    QStringList lines;
    for (const ExchangeWriter::Change& change : changes) {
        if (lines.size() == ListedChanges) {
            lines.append(QStringLiteral("and %1 more").arg(changes.size() - ListedChanges));
            break;
        }
        lines.append(QStringLiteral("%1, field %2: %3")
                         .arg(ShownText::Shortened(change.owner), change.field, change.what));
    }
    return lines.join(u'\n');
}

}  // namespace

QString LibraryExportCommand::Run(QWidget* parent, FileSaveDialog& dialog,
                                  const SpellSelection& selection, const WholeFile& target) {
    // The first header item is taken as the book's name; it is shortened once here and reused in
    // the question and the result.
    const bool book = selection.IsSpellbook();
    const QString bookName = book ? ShownText::Shortened(selection.header.first()) : QString();
    if (book && !selection.missing.isEmpty()) {
        const QString question =
            QStringLiteral(
                "Spellbook \"%1\" lists spells the library does not hold: %2.\n\n"
                "Export the spellbook without them?")
                .arg(bookName, Quoted(selection.missing));
        // No returns before the dialog opens, so nothing more is asked or written.
        if (!MessageBox::Ask(parent, question)) return QStringLiteral("Nothing was exported");
    }
    // An empty spellbook may still be exported; only a plain spell export with no spells is
    // refused, and this happens before the dialog opens.
    if (selection.spells.empty() && !book) {
        throw TW_Error(TW_Error::InvalidPropertyValue, QStringLiteral("Export"),
                       QStringLiteral("No spells are shown: there is nothing to export."));
    }
    dialog.SetFilter(book ? QStringLiteral("Spellbook files|*.sbok")
                          : QStringLiteral("Spell files|*.spel"));
    dialog.SetDefaultExt(book ? QStringLiteral("sbok") : QStringLiteral("spel"));
    // Cancelling is then raised as an error, which the header gives as 32755, rather than returned
    // as an empty name.
    dialog.SetCancelError(true);
    dialog.ShowSave(parent,
                    book ? QStringLiteral("Export Spellbook") : QStringLiteral("Export Spells"));
    const QString path = dialog.FileName();
    // The path is checked against target's rules before any bytes are built, so a refused path
    // costs no work.
    target.Check(path);

    // The lossy writer names every value it would replace; with none, its file
    // is the one the refusing writer makes.
    ExchangeWriter writer(ExchangeWriter::Mode::Lossy);
    QByteArray bytes;
    {
        // The busy pointer covers only building the bytes and is gone before the question below is
        // asked.
        const PointerScope busy = PointerScope::Busy();
        bytes = selection.File(writer);
    }
    // The changes are collected while File builds the bytes, so the question shows the whole list
    // at once, and No leaves the file unwritten.
    if (!writer.Changes().empty()) {
        const QString question = QStringLiteral(
                                     "Some values cannot be written to the file exactly:\n\n%1\n\n"
                                     "Write them with these replacements? No writes nothing.")
                                     .arg(ChangesText(writer.Changes()));
        if (!MessageBox::Ask(parent, question)) return QStringLiteral("Nothing was exported");
    }
    // This busy pointer covers the write and lasts until Run returns.
    const PointerScope busy = PointerScope::Busy();
    target.Write(path, bytes);
    // Only the file's name, without its folder, goes into the status text.
    const QString name = QFileInfo(path).fileName();
    if (book) {
        return QStringLiteral("Wrote spellbook \"%1\" with %2 spells to %3")
            .arg(bookName, QString::number(selection.spells.size()), name);
    }
    return QStringLiteral("Wrote %1 spells to %2")
        .arg(QString::number(selection.spells.size()), name);
}

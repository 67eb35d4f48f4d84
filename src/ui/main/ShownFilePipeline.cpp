// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/ShownFilePipeline.h"

#include "exchange/CViewer.h"
#include "exchange/LoadedFile.h"
#include "model/ErrorConversion.h"
#include "model/TW_Error.h"
#include "model/TrimBlanks.h"
#include "ui/toolkit/CommandRunner.h"
#include "ui/toolkit/FileOpenDialog.h"
#include "ui/toolkit/PointerScope.h"
#include "ui/toolkit/ReportListView.h"
#include "ui/toolkit/StatusBar.h"

#include <QFileInfo>

namespace {

// What a path that names no kind of file is told, from whichever entry it came.
QString UnknownKind(const QString& path) {
    // The path goes into the message as given, untrimmed, so the person sees exactly what was
    // dropped or named.
    return QStringLiteral(
               "\"%1\" was not opened: TW Viewer opens spell files (.spel) and spellbook "
               "files (.sbok).")
        .arg(path);
}

// Open, OpenDropped, OpenAtLoad and OpenForClient refuse any other kind, InvalidFile included,
// before a reader is made; ReadForClient takes its kind as given.
bool IsExchangeFile(FileKind kind) { return kind == SpellFile || kind == SpellbookFile; }

}  // namespace

// The shown file, list, status bar and runner are held by reference and must outlive the pipeline;
// the two callbacks are moved in.
ShownFilePipeline::ShownFilePipeline(LoadedFile& shown, ReportListView& list, StatusBar& status,
                                     const CommandRunner& runner, Shown whenShown,
                                     MayReplace mayReplace)
    : m_shown(shown),
      m_list(list),
      m_status(status),
      m_runner(runner),
      m_whenShown(std::move(whenShown)),
      m_mayReplace(std::move(mayReplace)) {}

// Defaulted here, where CViewer is a complete type, so that the unique_ptr can destroy it.
ShownFilePipeline::~ShownFilePipeline() = default;

FileKind ShownFilePipeline::Check_File_Type(const QString& FileName) {
    // The kind comes from KindOfFileTitle on the string given; every caller here trims the title
    // first.
    return KindOfFileTitle(FileName);
}

FileKind ShownFilePipeline::CommandFileKind(const QString& trimmedPath) {
    // Only the last four characters count, and no dot is needed: "Fire.spel", "xspel" and
    // "Fire.SPEL" all give SpellFile. A path shorter than four characters is compared whole and
    // matches neither kind.
    const QString end = trimmedPath.right(4);
    if (end.compare(u"spel", Qt::CaseInsensitive) == 0) return SpellFile;
    if (end.compare(u"sbok", Qt::CaseInsensitive) == 0) return SpellbookFile;
    return InvalidFile;
}

void ShownFilePipeline::Show(FileKind kind, const QString& FileName, const QString& CaptionPath) {
    {
        // The reader may leave the hourglass on; the pointer the caller had
        // comes back before the details are shown, which may show a message.
        const PointerScope kept = PointerScope::Kept();
        MousePointer::SetScreen(MousePointer::Hourglass);
        // Only the trimmed file name goes into the panel: for "/books/Fire.spel" it reads "Loading
        // Spells from Fire.spel...".
        const QString title = TrimBlanks(QFileInfo(FileName).fileName());
        m_status.SetPanelText(
            2, QStringLiteral("Loading Spells from ") + title + QStringLiteral("..."));
        m_status.repaint();  // the read holds the event loop; show the text now
        try {
            // A new reader is made for every read, and any earlier one is destroyed here. It stays
            // in m_reader after Show returns, and each caller decides whether to release it.
            m_reader = std::make_unique<CViewer>(m_list);
            // Replace runs only after the open has returned, so a throwing open leaves the shown
            // file as it was. SpellbookFile opens as a spellbook, and any other kind opens as a
            // spell file.
            m_shown.Replace(kind == SpellbookFile ? m_reader->OpenSpellbookFile(FileName)
                                                  : m_reader->OpenSpellFile(FileName));
        } catch (...) {
            m_status.SetPanelText(2, QString());
            throw;
        }
    }
    // This runs after the scope above has closed, so the pointer is already restored; a throwing
    // read never reaches it.
    m_whenShown(kind, CaptionPath);
}

void ShownFilePipeline::OpenChosen(FileOpenDialog& dialog, QWidget& parent) {
    try {
        dialog.SetFilter(QStringLiteral("Tomewright Files (*.spel;*.sbok)|*.spel;*.sbok"));
        // With the cancel error on, a cancel arrives as a throw and is handled by the catch below
        // like any other failure.
        dialog.SetCancelError(true);
        dialog.ShowOpen(&parent);
    } catch (...) {
        // Drops a reader kept from an earlier read, such as the one at load, before passing the
        // failure on.
        m_reader.reset();
        throw;
    }
    // Asked only after a file has been chosen; a refusal returns quietly but still drops the kept
    // reader.
    if (!m_mayReplace()) {
        m_reader.reset();
        return;
    }
    Open(dialog.FileName(), dialog.FileTitle());
}

void ShownFilePipeline::Open(const QString& FileName, const QString& FileTitle) {
    // A refused request changes nothing the window shows, File_Type included.
    if (!IsExchangeFile(Check_File_Type(TrimBlanks(FileTitle)))) {
        throw TW_Error(TW_Error::ObjectError, QString(),
                       QStringLiteral("A file of an invalid type was requested to be opened"));
    }
    try {
        // The trimmed name is read, while the caption gets FileName untrimmed.
        Show(Check_File_Type(TrimBlanks(FileTitle)), TrimBlanks(FileName), FileName);
    } catch (...) {
        m_reader.reset();
        throw;
    }
    // The reader is released on success as well, so no reader is kept after Open.
    m_reader.reset();
}

void ShownFilePipeline::OpenDropped(const QString& path) {
    // The title is the last path component, for example "Fire.spel" for "/books/Fire.spel".
    const QString title = QFileInfo(path).fileName();
    m_runner.Run({.clearsStatus = true, .quietCancel = true}, [&] {
        if (!IsExchangeFile(Check_File_Type(TrimBlanks(title)))) {
            throw TW_Error(TW_Error::ObjectError, QString(), UnknownKind(path));
        }
        // The kind is checked before MayReplace, so an unknown file is reported without asking; a
        // refusal just ends the lambda.
        if (m_mayReplace()) Open(path, title);
    });
}

void ShownFilePipeline::OpenAtLoad(const QString& CommandFile) {
    const QString file = TrimBlanks(CommandFile);
    // An empty or all-blank command file means no file was named, and nothing runs.
    if (file.isEmpty()) return;
    // Unlike Open, this takes the kind from the last four characters and does not release the
    // reader afterwards; that kept reader is what Reader() returns.
    m_runner.Run({}, [&] {
        const FileKind kind = CommandFileKind(file);
        if (!IsExchangeFile(kind)) {
            throw TW_Error(TW_Error::ObjectError, QString(), UnknownKind(CommandFile));
        }
        Show(kind, CommandFile, CommandFile);
    });
}

void ShownFilePipeline::ReadForClient(FileKind kind, const QString& FileLocation) {
    // Any kind other than SpellbookFile reads as a spell file.
    Show(kind, FileLocation, FileLocation);
    m_reader.reset();
}

void ShownFilePipeline::OpenForClient(const QString& CommandFile) {
    const FileKind kind = CommandFileKind(TrimBlanks(CommandFile));
    if (!IsExchangeFile(kind)) {
        // Empties panel 2 before refusing, as a failed read does.
        m_status.SetPanelText(2, QString());
        throw TW_Error(TW_Error::ObjectError, QStringLiteral("ShowFile"), UnknownKind(CommandFile));
    }
    try {
        Show(kind, CommandFile, CommandFile);
    } catch (const std::exception& failure) {
        // A std::exception from the read is converted by ProgramError and thrown again with source
        // ShowFile, keeping its number and description.
        const TW_Error error = ProgramError(failure);
        throw TW_Error(error.Number(), QStringLiteral("ShowFile"), error.Description());
    }
}

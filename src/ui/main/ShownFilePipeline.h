// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/FileType.h"

#include <QString>

#include <functional>
#include <memory>

class CViewer;
class CommandRunner;
class FileOpenDialog;
class QWidget;
class ReportListView;
class StatusBar;
struct LoadedFile;

// The one way a file becomes the window's shown file, whoever asks: File,
// Open after its dialog, a dropped file, the file named at load, and the
// reads of automation clients. Each reads with a new reader and only once the
// whole file is read replaces the shown file and tells the window, which then
// shows its kind, caption and details.
class ShownFilePipeline {
public:
    // Told after a whole read, with the pointer as it was before the read.
    using Shown = std::function<void(FileKind kind, const QString& CaptionPath)>;
    // Asked once the person has chosen or dropped a file, before it is read:
    // false keeps the shown file, and the request ends without a word.
    using MayReplace = std::function<bool()>;

    ShownFilePipeline(LoadedFile& shown, ReportListView& list, StatusBar& status,
                      const CommandRunner& runner, Shown whenShown, MayReplace mayReplace);
    ~ShownFilePipeline();

    // File, Open: the dialog, then the file it gives. A failure, the dialog's
    // cancel included, is thrown with the reader released. The load's file and
    // the clients' reads are not asked about.
    void OpenChosen(FileOpenDialog& dialog, QWidget& parent);
    // The Open of a file already chosen; a failure is thrown as above.
    void Open(const QString& FileName, const QString& FileTitle);
    // A file dropped on the window; failures are reported here.
    void OpenDropped(const QString& path);
    // The file named at load, if any; failures are reported here.
    void OpenAtLoad(const QString& CommandFile);
    // A client's reader: as Open, with no message box; the failure is thrown.
    void ReadForClient(FileKind kind, const QString& FileLocation);
    // A client's ShowFile: as the load does, the failure thrown with source ShowFile.
    void OpenForClient(const QString& CommandFile);

    // The reader the load kept, or none.
    const CViewer* Reader() const { return m_reader.get(); }
    // The kind a file title names; the kind Open dispatches on.
    static FileKind Check_File_Type(const QString& FileName);
    // The kind the load and ShowFile read the command file as: its last four characters.
    static FileKind CommandFileKind(const QString& trimmedPath);

private:
    // Reads the file; a failed read throws having changed nothing but panel 2
    // (emptied) and the pointer (as it was).
    void Show(FileKind kind, const QString& FileName, const QString& CaptionPath);

    LoadedFile& m_shown;
    ReportListView& m_list;
    StatusBar& m_status;
    const CommandRunner& m_runner;
    Shown m_whenShown;
    MayReplace m_mayReplace;
    std::unique_ptr<CViewer> m_reader;
};

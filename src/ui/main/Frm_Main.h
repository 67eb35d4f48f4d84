// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/FileType.h"
#include "library/SpellEditorView.h"
#include "ui/toolkit/FileOpenDialog.h"
#include "ui/toolkit/ModalAnswers.h"
#include "ui/toolkit/PrintDialog.h"
#include "ui/toolkit/ReportListView.h"
#include "ui/toolkit/ToolbarButton.h"

#include <QMainWindow>
#include <QPersistentModelIndex>

#include <cstddef>
#include <memory>

class CViewer;
class ClientStretch;
class CommandRunner;
class ImageToolbar;
class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class LibraryMarks;
class LibrarySession;
class ShownFilePipeline;
class SpellDetailsPanel;
class SpellbookPanel;
class StatusBar;
class TW_Library;
class WorkStatusPanel;
struct LoadedFile;

// The program's main window: the spell list of the open exchange file, the
// selected spell's details, the spellbook header of a spellbook file, and the
// commands that open files and import spells into the library.
//
// Controls carry their names as object names (LV_Spells, txt_Range, cbo_CT,
// lst_Schools, SB, Menu_File_Open, PopUp_Check, ...). Positions are the stored
// twips at 15 to a device-independent pixel. Handlers run their work through
// one CommandRunner, which reports a failure in a message box; nothing is
// thrown out of an event.
class Frm_Main : public QMainWindow, public SpellEditorView {
    Q_OBJECT
public:
    // The window shows the file it is given, and an Open replaces what it holds.
    explicit Frm_Main(LoadedFile& Shown_File, QWidget* parent = nullptr);
    ~Frm_Main() override;

    // Runs Form_Load the first time, which opens CommandFile (empty for none);
    // later calls do nothing. The load reads CommandFile once the library is
    // open, so a caller's change while a question is asked there counts.
    void Load(const QString& CommandFile);
    bool IsLoaded() const { return m_loaded; }
    // Shows the window without an owner (modeless), loading it first with no
    // file to open if need be.
    void Show();
    // Shows the window, then loads it as Load does if it is not loaded yet, so
    // that what the load asks comes over the shown window.
    void ShowThenLoad(const QString& CommandFile);

    // The window's outer height in twips, as the stored layout counts it
    // (caption, menu bar and border included), whatever size the person gave it.
    int Height() const;
    void SetHeight(int twips);

    // A client's reader: reads the file and shows it exactly as the Open command
    // does, caption included. A failure is thrown for the client's error reply,
    // with no message box, and the window stays as it was.
    void ReadForClient(FileKind kind, const QString& FileLocation);
    // A client's ShowFile on a loaded window: opens CommandFile as the load
    // does; a failure, or a path naming no kind of file, is thrown likewise.
    void OpenCommandFileForClient(const QString& CommandFile);

    // Window-wide state.
    int ShownFileType() const { return File_Type; }
    bool SortDescending() const { return Sort_Descending; }
    TW_Library* SpellLibrary() const;
    const CViewer* SpellViewer() const;

    // Pick lists.
    void Refresh_Lst_CastingTimeTypes();
    void Refresh_Lst_Components();
    void Refresh_Lst_Schools();

    // Spellbook panel.
    void Show_Spellbook_Panel();
    void Hide_Spellbook_Panel();
    void Read_Spellbook_Panel();

    // SpellEditorView: what the library's SaveItem reads of the window.
    ReportListView& LV_Spells() override;
    QString cbo_Components_Text() const override;
    QString txt_Duration_Text() const override;
    QString txt_Range_Text() const override;
    QString txt_CT_Text() const override;
    QString cbo_CT_Text() const override;
    QString txt_AOE_Text() const override;
    QString txt_ST_Text() const override;
    QString txt_Desc_Text() const override;
    int lst_Schools_ListCount() const override;
    QString lst_Schools_List(int index) const override;
    bool lst_Schools_Selected(int index) const override;

signals:
    // Menu_Help_About was chosen; the About box connects here. Emitted with the
    // window's own pointer at the hourglass.
    void aboutRequested();
    // The window was unloaded (File, Exit or its close box).
    void unloaded();

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Handlers.
    void Form_Load(const QString& CommandFile);
    void Menu_File_Open_Click();
    void Menu_File_Print_Cards_Click();
    void Menu_File_Browse_Library_Click();
    void Menu_File_Exit_Click();
    void Menu_Help_About_Click();
    void LV_Spells_ColumnClick(int ColumnHeader);
    void LV_Spells_ItemClick(int Item);
    void LV_Spells_MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                             const QPoint& position);
    void PopUp_Check_Click();
    void PopUp_UnCheck_Click();
    void Toolbar1_ButtonClick(const ToolbarButton& Button);

    // Operations.
    void Clear_Spell_Details();
    void Display_Spell_Details();
    // What a whole read of kind makes the window show: File_Type, the spellbook
    // panel and menu, the caption and the details.
    void ShowReadFile(FileKind kind, const QString& CaptionPath);
    // The toolbar's commands, told apart by the button's tag.
    void SaveSpell();
    void ImportShownFile();
    void SetAllChecks(bool checked);
    void ShowPosition();
    // The shown spell holds changes the person made and has not saved.
    bool HoldsEdits() const;
    // Before the shown spell is left: asks, when it holds changes, whether to
    // save them (true once saved), discard them (true) or stay (false).
    bool MayLeaveSpell();
    // Whether checked spells replace the stored spells of theirs that differ,
    // are left out of the import, or the import waits.
    ModalAnswers::ReplaceAnswer AskToReplace(std::size_t differing);

    void BuildMenus();
    void BuildToolbarAndList();
    void BuildDetails();
    void BuildStatusBar();
    void SetClientHeight(int twips);
    // How each control of the client area takes the room beyond its stored size.
    void StretchRules();
    // Places the controls for the client area's present size.
    void StretchClient();
    // Gives the window its stored size, or as much of it as the screen's free
    // area holds with the frame (the client area scrolls for the rest), and
    // moves a frame that lies off the screen back onto it.
    void FitToScreen();
    // The size alone: the window stays where it stands.
    void FitSize();
    bool HandleFileDrop(QEvent* event);

    // Window-wide state.
    LoadedFile& m_shown;
    int File_Type = 0;
    std::unique_ptr<CommandRunner> m_commands;
    std::unique_ptr<LibrarySession> m_library;
    std::unique_ptr<LibraryMarks> m_marks;
    std::unique_ptr<ShownFilePipeline> m_files;
    std::unique_ptr<WorkStatusPanel> m_workStatus;
    bool Sort_Descending = false;
    bool m_loaded = false;
    // The stored client height in twips, as the stored window heights count it.
    int m_clientTwips = 0;
    // The size FitSize gave the window last; one it did not give is the person's.
    QSize m_givenSize;
    // The stored height changed since FitSize ran.
    bool m_storedChanged = true;
    // The width the spell-name column has taken from the list's extra room.
    int m_nameColumnExtra = 0;
    // The row and the name of the spell the details panel shows, if any.
    QPersistentModelIndex m_shownRow;
    QString m_shownName;

    // Controls.
    QScrollArea* m_scroller = nullptr;
    QWidget* m_client = nullptr;
    std::unique_ptr<ClientStretch> m_stretch;
    ImageToolbar* Toolbar1 = nullptr;
    ReportListView* m_LV_Spells = nullptr;
    // txt_Duration to txt_Desc and lst_Schools.
    std::unique_ptr<SpellDetailsPanel> m_details;
    SpellbookPanel* fra_Spellbook = nullptr;
    StatusBar* SB = nullptr;
    FileOpenDialog CD;
    // Remembers whether the card backs were printed last time.
    PrintDialog m_printDialog;

    QMenu* Menu_File = nullptr;
    QAction* Menu_File_Open = nullptr;
    QAction* Menu_File_Print_Cards = nullptr;
    QAction* Menu_File_Browse_Library = nullptr;
    QAction* File_Menu_Divider1 = nullptr;
    QAction* Menu_File_Exit = nullptr;
    QMenu* Menu_Spellbook = nullptr;
    QAction* Menu_Spellbook_Replace = nullptr;
    QAction* Menu_Spellbook_Replace_Details = nullptr;
    QAction* Divider_Options_1 = nullptr;
    QAction* Menu_Spellbook_Overwrite = nullptr;
    QMenu* Menu_Help = nullptr;
    QAction* Menu_Help_About = nullptr;
    QMenu* Menu_PopUp = nullptr;
    QAction* PopUp_Check = nullptr;
    QAction* PopUp_Divide_1 = nullptr;
    QAction* PopUp_UnCheck = nullptr;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/LibraryReader.h"
#include "library/LibrarySettings.h"
#include "library/SpellSelection.h"
#include "ui/toolkit/FileSaveDialog.h"

#include <QMainWindow>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CommandRunner;
class WholeFile;
class LibraryLoader;
class LibrarySpellModel;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableView;
class QThreadPool;
class QTreeWidget;
class QTreeWidgetItem;
class TW_Error;

// The spell library browsed: its spells, filtered and sorted, its stored
// spellbooks, the chosen spell's details, and export and spell cards of what
// is shown. Unlike the main window it follows the desktop's palette, fonts and
// scale, and it keeps its layout in a state file of its own.
//
// The library is read on a loader thread: a library file once, then filtered
// here; a library on a server through the server's filters, typing debounced.
// A library that cannot be read, or a server lost, is said in the window.
//
// The filter box takes a part of the name, or with its switch a search of
// all the text, whose matching runs on a thread of its own: the spells that
// match come best first until a column is chosen, their words marked in the
// details.
class LibraryWindow : public QMainWindow {
    Q_OBJECT
public:
    LibraryWindow(const LibrarySettings& settings, QWidget* owner = nullptr);
    ~LibraryWindow() override;

    // File, Browse Library of a window: raises the window's library window,
    // or opens one for the library the settings name, first offering to
    // create a missing library file. Null when the person declined. Throws
    // TW_Error when the library cannot be created.
    static LibraryWindow* ShowFor(QWidget& owner);
    // Reads the library again in the window's library window, if it has one.
    static void RefreshFor(QWidget& owner);

    // Reads the library again (F5), keeping the chosen spellbook and the filter.
    void Refresh();
    // Chooses "All Spells" (an empty name) or a stored spellbook by its name.
    void ChooseSpellbook(const QString& name);
    // A read or a typed filter is still to be answered, or a command waits
    // for the whole library.
    bool IsBusy() const;

    // The schools the library's spells use that its list lacks, as last read;
    // the window offers to add them.
    const QStringList& UnlistedSchools() const { return m_unlisted; }
    // Asks whether to add the unlisted schools to the library's list and, on
    // yes, adds them and reads the library again.
    void AddUnlistedSchools();

    LibrarySpellModel& Model() const { return *m_model; }
    QTableView& Table() const { return *m_table; }
    // The chosen spellbook, as read; none for All Spells.
    const std::optional<SpellSelection>& ChosenSpellbook() const { return m_book; }

signals:
    // The table shows the answer to the last read or filter.
    void rowsShown();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Loaded;
    // How far the read of the whole library is. A failed read leaves the
    // window with what it held; Refresh reads again.
    enum class LibraryState { Reading, Ready, Failed };
    // What the table's rows are: none yet, the library's (a part of it while
    // it is read), a stored spellbook's in its own order, or a server's answer
    // to the filter.
    enum class TableRows { None, Library, Spellbook, Query };
    using Command = void (LibraryWindow::*)();

    void BuildActions();
    void BuildPanes();
    void BuildBookList();
    QLayout* BuildFilters();
    void BuildTable();
    QWidget* BuildSchoolsBar();
    // Within the free area of the window's screen, frame and all: a size
    // that does not fit is made to, and the frame moved onto the screen.
    void FitToScreen();
    // The size part of FitToScreen alone: where the person moves it is theirs.
    void FitSize();
    // The table's spare width goes to the name column, never to the last.
    void GiveSpareWidthToName();
    void SaveState();
    // The chosen spell stays chosen while it is listed: remembered before the
    // rows change and chosen again after.
    void RememberChoice();
    void RestoreChoice();
    // The bar and the menu item that offer the unlisted schools.
    void ShowUnlistedSchools();
    void Load();
    // The one place the read's state changes, with what follows from it.
    void Enter(LibraryState state, const QString& failure = {});
    void ShowPart(quint64 asked, const TW_SpellCollection& part, bool first);
    void ShowLoaded(const Loaded& loaded);
    void FillLists(const Loaded& loaded);
    void ShowFailure(const TW_Error& error);
    void ShowChoice();
    void ShowBook(const SpellSelection& book);
    // The one place the table's rows change: the spells, what they are, and
    // the spellbook's header and export with them.
    void ShowRows(TableRows rows, const TW_SpellCollection& spells);
    // ShowRows with the filter's text searched already: found is what
    // LibrarySpellModel::Search gave for spells.
    void ShowFound(TableRows rows, const TW_SpellCollection& spells, const SpellFilter& filter,
                   std::vector<int> found);
    void MarkRows(TableRows rows);
    // The table answers the last read or filter; a command that waited for
    // the whole library runs now if it has come.
    void RowsShown();
    void FilterChanged();
    void ApplyFilter();
    // Whether the filter box searches all the text, the switch's two faces kept alike.
    bool SearchesText() const;
    void TextSearchSwitched(bool on);
    // Searches the text of spells away from the window, to show them as rows
    // once found, if nothing newer was asked by then.
    void SearchText(TableRows rows, const TW_SpellCollection& spells, const SpellFilter& filter);
    // A text query orders the rows best first: the column sorted by before
    // it is put aside, and taken up again once the query is gone, unless
    // the person chose another meanwhile.
    void FollowRanking(const SpellFilter& filter);
    void ShowCounts();
    // What the window says above the table: the read under way or failed, or
    // why the table is empty.
    void ShowNotice();
    // The spells the shown ones are counted out of.
    int Total() const;
    void ShowDetails();
    SpellFilter CurrentFilter() const;
    bool OnServer() const;
    // The spells selected in the table, in row order; all shown when none is.
    TW_SpellCollection ChosenSpells() const;
    // Export and spell cards act on the whole library: asked for while it is
    // read, the command waits, said in the status bar, and runs once it is.
    void RunOnWholeLibrary(Command command);
    void RunWaitingCommand();
    // The rules an export or a PDF of the window follows: never the library.
    WholeFile LibraryTarget() const;
    void ExportSpells();
    void ExportSpellbook();
    void PrintCards();
    // A spellbook, a query or a search asked for: what was asked before counts no more.
    quint64 Ask();
    // A job for the loader whose answer counts only while nothing newer was asked.
    std::function<void(const TW_Error&)> FailureHandler();

    LibrarySettings m_settings;
    std::unique_ptr<CommandRunner> m_commands;
    LibrarySpellModel* m_model = nullptr;  // a child, so the table never outlives it
    FileSaveDialog m_saveDialog;

    LibraryState m_state = LibraryState::Reading;
    QString m_failure;  // why the last read failed
    TableRows m_rows = TableRows::None;
    TW_SpellCollection m_all;              // the library as last read whole
    std::optional<SpellSelection> m_book;  // the spellbook shown, as read
    QString m_chosen;                      // the chosen spellbook's name; empty for All Spells
    bool m_textIndexed = true;             // the library has its text index, as last read
    quint64 m_read = 0;                    // the newest read of the whole library
    quint64 m_asked = 0;                   // the newest spellbook, query or search asked
    std::atomic<quint64> m_newest{0};      // m_asked, for a search under way to give up on
    bool m_ranking = false;                // the rows shown answer a text query
    int m_sortBefore = -1;                 // the column sorted by before the query
    Qt::SortOrder m_orderBefore = Qt::AscendingOrder;
    int m_waiting = 0;                   // reads and queries not yet answered
    Command m_waitingCommand = nullptr;  // waits for the whole library
    QTimer m_typing;                     // the pause in typing a server query waits for

    QSplitter* m_panes = nullptr;
    QTreeWidget* m_books = nullptr;
    QLineEdit* m_filter = nullptr;
    QCheckBox* m_textSwitch = nullptr;
    QAction* m_searchText = nullptr;  // the switch as a menu item and a shortcut
    QComboBox* m_level = nullptr;
    QComboBox* m_school = nullptr;
    QLineEdit* m_caster = nullptr;
    QLabel* m_bookHeader = nullptr;
    QLabel* m_notice = nullptr;
    QTableView* m_table = nullptr;
    QPlainTextEdit* m_details = nullptr;
    QLabel* m_count = nullptr;
    QAction* m_exportSpellbook = nullptr;
    QAction* m_addSchools = nullptr;
    QWidget* m_schoolsBar = nullptr;
    QLabel* m_schoolsText = nullptr;
    QPushButton* m_schoolsButton = nullptr;
    QStringList m_unlisted;    // the schools spells use that the list lacks
    TW_SpellRef m_remembered;  // the spell chosen before the rows changed
    // Width the name column was given from the table's spare width, beyond
    // what the person or the stored layout gave it.
    int m_nameSpare = 0;
    bool m_givingSpare = false;

    // Last: their threads are stopped before anything they answer to goes.
    std::unique_ptr<QThreadPool> m_searching;  // one search at a time
    std::unique_ptr<LibraryLoader> m_loader;
};

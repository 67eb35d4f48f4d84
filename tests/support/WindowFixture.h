// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestLibrary.h"
#include "UiTestEnvironment.h"
#include "exchange/LoadedFile.h"
#include "ui/main/Frm_Main.h"

#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class TW_Spell;

// A loaded, shown main window over a new library, and the moves a person makes
// on it: choosing menu items, answering the file dialog, clicking rows,
// typing, pressing toolbar buttons.
class WindowFixture : public UiTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Which engine the window's library is on; tests that run on both say so.
    virtual Engine LibraryEngine() const { return Engine::File; }

    // Makes, loads and shows the window over shown, opening commandFile as the
    // program's start does.
    void StartWindow(const QString& commandFile = QString());

    // File, Open with the dialog answered with path (empty: Cancel).
    void Open(const QString& path);
    // Drags files from a file manager onto a control and drops them if the
    // window takes them; returns whether it took them.
    bool Drop(QWidget* target, const QStringList& paths);
    void ClickRow(int index);                                 // from 1
    void ClickHeader(int column);                             // from 1
    void RightClickRow(int index);                            // from 1
    void ClickCheckBox(int index);                            // from 1
    void ClickToolbar(const QString& tag);                    // "Save" or "Import"
    void Choose(const char* actionName);                      // a menu item by object name
    void SelectSchools(const QStringList& schools);           // clicks each, from none selected
    void TypeInto(const char* boxName, const QString& text);  // replaces the box's text

    // What the window shows.
    QString Panel(int panel) const;
    QString BoxText(const char* name) const;
    QString DropDownText(const char* name) const;
    QStringList SelectedSchools() const;
    QStringList RowTexts() const;
    QString Caption() const;
    // The record of the shown file at a position from 1.
    TW_Spell& Record(int position) const;

    template <class T = QWidget>
    T* Control(const char* name) const;
    QAction* Action(const char* name) const;
    ReportListView& List() const;

    // True when neither pointer is busy: every command must leave them so.
    static bool PointersAtDefault(const QWidget& window);

    static QString Data(const QString& name);     // tests/data/ui/name
    static QString Example(const QString& name);  // examples/name

    std::unique_ptr<TestLibrary> library;
    // The file the window shows, as the program holds it.
    LoadedFile shown;
    std::unique_ptr<Frm_Main> window;
};

template <class T>
T* WindowFixture::Control(const char* name) const {
    T* control = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << "no control " << name;
    return control;
}

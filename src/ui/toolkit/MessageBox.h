// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/toolkit/ModalAnswers.h"

#include <QString>

#include <memory>

class QMessageBox;
class QWidget;

// The program's message box: the text, an OK button only, no icon, titled with
// the application title. Modal to its parent window.
class MessageBox {
public:
    static void Show(QWidget* parent, const QString& Prompt);
    // A question with Yes and No buttons, same title; true for Yes. Enter
    // answers No unless yesByDefault; Escape or closing the box answers No.
    static bool Ask(QWidget* parent, const QString& Prompt, bool yesByDefault = false);
    // A question about changes not yet saved, with Save, Discard and Cancel
    // buttons, same title. Enter answers Save; Escape or closing the box, Cancel.
    static ModalAnswers::SaveAnswer AskToSave(QWidget* parent, const QString& Prompt);
    // A question about replacing stored spells, with Replace, Leave as Stored
    // and Cancel buttons, same title. Enter answers Replace; Escape or closing
    // the box, Cancel.
    static ModalAnswers::ReplaceAnswer AskToReplace(QWidget* parent, const QString& Prompt);
    // The box Show would run, for callers that need to look at it first.
    static std::unique_ptr<QMessageBox> Create(QWidget* parent, const QString& Prompt);
};

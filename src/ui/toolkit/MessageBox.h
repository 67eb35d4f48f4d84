// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>

class QMessageBox;
class QWidget;

// The program's message box: the text, an OK button only, no icon, titled with
// the application title. Modal to its parent window.
class MessageBox {
public:
    static void Show(QWidget* parent, const QString& Prompt);
    // A question with Yes and No buttons, same title; true for Yes. No is the
    // default and what Escape or closing the box answers.
    static bool Ask(QWidget* parent, const QString& Prompt);
    // The box Show would run, for callers that need to look at it first.
    static std::unique_ptr<QMessageBox> Create(QWidget* parent, const QString& Prompt);
};

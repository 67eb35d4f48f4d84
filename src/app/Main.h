// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The command line after the program's name: its arguments joined with single
// blanks, so a path with blanks given unquoted arrives whole. A first argument
// "--" (the end of the options) is not part of it.
QString Command(const QStringList& arguments);

// Start-up: stores the file the command line names, if any, in Command_File and
// shows the main window, whose load opens it. "-Embedding" (a start by the
// session bus for an automation client) names no file.
void Main(const QString& CommandLine);

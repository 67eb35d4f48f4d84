// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SpellCollection.h"
#include "model/WorkReport.h"
#include "print/CardOptions.h"

#include <QString>

class QCoreApplication;

// The functions the cards module exports and tw-library looks up by name when
// it loads the module for its cards command. The module defines them against
// these declarations and the loader takes their types from here, so the two
// sides cannot disagree on a name or a signature and still compile.
extern "C" {

// The application object the cards need (a QGuiApplication, offscreen).
Q_DECL_EXPORT QCoreApplication* twCardsApplication(int& argc, char** argv);
// Writes the cards to the PDF at path: true with what was printed, or false
// with the reason in error.
Q_DECL_EXPORT bool twCardsPrint(const TW_SpellCollection& spells, const QString& path,
                                const CardOptions& options, CardsPrinted& printed, QString& error);
// The module holds its own copy of the core, and so its own WorkReport: the
// program hands it the listener that shows the printing's progress.
Q_DECL_EXPORT void twCardsReportWork(const WorkReport::Listener& listener);
}

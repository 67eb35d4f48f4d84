// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SpellCollection.h"
#include "model/TW_Error.h"
#include "model/WorkReport.h"
#include "print/CardOptions.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QCoreApplication;

// The functions the cards module exports and tw-library looks up by name when
// it loads the module for its cards command. The module defines them against
// these declarations and the loader takes their types from here, so the two
// sides cannot disagree on a name or a signature and still compile.
//
// No exception crosses them: each tells whether it did its work, and a failure
// comes back in failure as the program's error (number, source and
// description), for the program to raise; failure stays empty when memory ran
// out even for that.
extern "C" {

// The application object the cards need (a QGuiApplication, offscreen), or
// null on a failure.
Q_DECL_EXPORT QCoreApplication* twCardsApplication(int& argc, char** argv,
                                                   std::optional<TW_Error>& failure);
// Makes the PDF of the cards in pdf, for the program to write: true with
// what was printed.
Q_DECL_EXPORT bool twCardsPrint(const TW_SpellCollection& spells, const CardOptions& options,
                                QByteArray& pdf, CardsPrinted& printed,
                                std::optional<TW_Error>& failure);
// The module holds its own copy of the core, and so its own WorkReport: the
// program hands it the listener that shows the printing's progress.
Q_DECL_EXPORT bool twCardsReportWork(const WorkReport::Listener& listener,
                                     std::optional<TW_Error>& failure);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SpellCollection.h"
#include "print/CardsEntryPoints.h"

#include <QLibrary>
#include <QString>

class QCoreApplication;

// The spell-card printer, loaded from its module for the cards command only:
// the rest of tw-library links no Qt Gui and loads none.
class CardsModule {
public:
    // Loads the module installed with the program; false with the reason.
    bool Load(QString& problem);
    // The module's calls raise here what failed inside the module, as
    // TW_Error (std::bad_alloc when memory ran out even for that).

    // The application object the cards need (a QGuiApplication, offscreen).
    QCoreApplication* Application(int& argc, char** argv);
    // Makes the PDF of the cards in pdf and returns what was printed.
    CardsPrinted Print(const TW_SpellCollection& spells, const CardOptions& options,
                       QByteArray& pdf);
    // Where the printing reports its progress (see twCardsReportWork).
    void ReportWorkTo(const WorkReport::Listener& listener);

private:
    QLibrary m_library;
    decltype(&twCardsApplication) m_application = nullptr;
    decltype(&twCardsPrint) m_print = nullptr;
    decltype(&twCardsReportWork) m_reportWork = nullptr;
};

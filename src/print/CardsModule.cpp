// SPDX-License-Identifier: GPL-3.0-or-later
// The cards command's share of tw-library, loaded only for that command so
// that the program's other commands never load Qt Gui.
#include "print/CardsEntryPoints.h"
#include "print/SpellCards.h"

#include "model/TW_Error.h"

#include <QGuiApplication>

extern "C" {

// No display is needed to draw a PDF, so the cards are made the same way at a
// desk and over ssh.
QCoreApplication* twCardsApplication(int& argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
}

void twCardsReportWork(const WorkReport::Listener& listener) { WorkReport::SetListener(listener); }

bool twCardsPrint(const TW_SpellCollection& spells, const QString& path, const CardOptions& options,
                  CardsPrinted& printed, QString& error) {
    try {
        printed = SpellCards::Print(spells, path, options);
        return true;
    } catch (const TW_Error& e) {
        error = e.Description();
        return false;
    }
}
}

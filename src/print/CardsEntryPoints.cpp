// SPDX-License-Identifier: GPL-3.0-or-later
// The cards command's share of tw-library, loaded only for that command so
// that the program's other commands never load Qt Gui.
#include "print/CardsEntryPoints.h"
#include "print/ModuleBoundary.h"
#include "print/SpellCards.h"

#include <QGuiApplication>

extern "C" {

// No display is needed to draw a PDF, so the cards are made the same way at a
// desk and over ssh.
QCoreApplication* twCardsApplication(int& argc, char** argv, std::optional<TW_Error>& failure) {
    QCoreApplication* app = nullptr;
    RunWithinModule(
        [&] {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            app = new QGuiApplication(argc, argv);
        },
        failure);
    return app;
}

bool twCardsReportWork(const WorkReport::Listener& listener, std::optional<TW_Error>& failure) {
    return RunWithinModule([&] { WorkReport::SetListener(listener); }, failure);
}

bool twCardsPrint(const TW_SpellCollection& spells, const CardOptions& options, QByteArray& pdf,
                  CardsPrinted& printed, std::optional<TW_Error>& failure) {
    return RunWithinModule([&] { printed = SpellCards::Print(spells, options, pdf); }, failure);
}
}

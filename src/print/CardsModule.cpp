// The cards command's share of tw-library, loaded only for that command so
// that the program's other commands never load Qt Gui.
#include "print/SpellCards.h"

#include "model/TW_Error.h"

#include <QGuiApplication>

extern "C" {

// The application object of the cards command. No display is needed to draw a
// PDF, so the cards are made the same way at a desk and over ssh.
Q_DECL_EXPORT QCoreApplication* twCardsApplication(int& argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
}

// The number of cards written, or -1 with the reason in error.
Q_DECL_EXPORT int twCardsPrint(const TW_SpellCollection& spells, const QString& path, bool letter,
                               QString& error) {
    try {
        return SpellCards::Print(spells, path,
                                 letter ? SpellCards::Page::Letter : SpellCards::Page::A4);
    } catch (const TW_Error& e) {
        error = e.Description();
        return -1;
    }
}
}

/*
 * Sets the hourglass on the whole screen or on one window when built, and puts the default pointer
 * back once, through Restore or the destructor. m_busy starts true and is cleared on the first
 * restore, so a later Restore or the destructor leaves alone any pointer set since.
 */
#include "ui/toolkit/BusyPointer.h"

#include "ui/toolkit/Pointers.h"

BusyPointer::BusyPointer() { Pointers::SetScreen(MousePointer::Hourglass); }

BusyPointer::BusyPointer(QWidget& window) : m_window(&window) {
    Pointers::SetWindow(window, MousePointer::Hourglass);
}

BusyPointer::~BusyPointer() { Restore(); }

void BusyPointer::Restore() {
    if (!m_busy) return;
    m_busy = false;
    if (m_window != nullptr) {
        Pointers::SetWindow(*m_window, MousePointer::Default);
    } else {
        Pointers::SetScreen(MousePointer::Default);
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/PointerScope.h"

#include <QGuiApplication>

namespace {

// Only the override this hook pushed is ever popped, so drags and other
// overrides of Qt's own are left alone.
bool s_overridden = false;

// The hook MousePointer is given. An hourglass pushes one override cursor and the default pops it.
// Repeating the shape already shown does nothing, so each push is matched by exactly one pop.
void ShowScreenShape(MousePointer::Shape shape) {
    // Before a QApplication exists there is no cursor to change. InstallScreenHook shows the
    // current shape once it is called.
    if (QGuiApplication::instance() == nullptr) return;
    if (shape == MousePointer::Hourglass && !s_overridden) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        s_overridden = true;
    } else if (shape == MousePointer::Default && s_overridden) {
        QGuiApplication::restoreOverrideCursor();
        s_overridden = false;
    }
}

}  // namespace

PointerScope::PointerScope(QWidget* window, std::optional<MousePointer::Shape> screen,
                           std::optional<MousePointer::Shape> own)
    : m_window(window), m_screenBefore(MousePointer::Screen()) {
    // With no window, the window pointer is neither read here nor restored.
    if (window != nullptr) m_windowBefore = Window(*window);
    if (screen) MousePointer::SetScreen(*screen);
    if (window != nullptr && own) SetWindow(*window, *own);
}

// Both pointers return to the shapes read at construction, whether or not this scope changed them.
// If the window was destroyed meanwhile, the QPointer is null and the window is skipped.
PointerScope::~PointerScope() {
    MousePointer::SetScreen(m_screenBefore);
    if (m_window) SetWindow(*m_window, m_windowBefore);
}

// The braced return builds the scope directly in the caller's object, which the deleted copy
// constructor requires.
PointerScope PointerScope::Busy() { return {nullptr, MousePointer::Hourglass, std::nullopt}; }

PointerScope PointerScope::Busy(QWidget& window) {
    return {&window, std::nullopt, MousePointer::Hourglass};
}

PointerScope PointerScope::Normal(QWidget& window) {
    return {&window, MousePointer::Default, MousePointer::Default};
}

// Nothing changes at the start, but the destructor still sets the screen shape back to what was
// read here.
PointerScope PointerScope::Kept() { return {nullptr, std::nullopt, std::nullopt}; }

void PointerScope::InstallScreenHook() {
    MousePointer::SetHook(ShowScreenShape);
    // Brings the display in line with a shape that was set before the hook existed.
    ShowScreenShape(MousePointer::Screen());
}

MousePointer::Shape PointerScope::Screen() { return MousePointer::Screen(); }

MousePointer::Shape PointerScope::Window(const QWidget& window) {
    // WA_SetCursor is off while a widget inherits its cursor, so only a wait cursor set on this
    // window itself reads as Hourglass.
    return window.testAttribute(Qt::WA_SetCursor) && window.cursor().shape() == Qt::WaitCursor
               ? MousePointer::Hourglass
               : MousePointer::Default;
}

void PointerScope::SetWindow(QWidget& window, MousePointer::Shape shape) {
    if (shape == MousePointer::Hourglass) {
        window.setCursor(Qt::WaitCursor);
    } else {
        window.unsetCursor();
    }
}

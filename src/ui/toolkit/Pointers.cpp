/*
 * Shows the core's MousePointer shapes through Qt. The application-wide hourglass becomes one
 * override cursor, which the hook pushes and pops in pairs. A window's shape is its own cursor,
 * set for the hourglass and unset otherwise. InstallScreenHook must run once a QApplication
 * exists; before that the hook ignores every shape.
 */
#include "ui/toolkit/Pointers.h"

#include <QGuiApplication>
#include <QWidget>

namespace {

// Only the override this hook pushed is ever popped, so drags and other
// overrides of Qt's own are left alone.
bool s_overridden = false;

void showScreenShape(MousePointer::Shape shape) {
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

void Pointers::InstallScreenHook() {
    MousePointer::SetHook(showScreenShape);
    showScreenShape(MousePointer::Screen());
}

void Pointers::SetWindow(QWidget& window, MousePointer::Shape shape) {
    if (shape == MousePointer::Hourglass) {
        window.setCursor(Qt::WaitCursor);
    } else {
        window.unsetCursor();
    }
}

MousePointer::Shape Pointers::Window(const QWidget& window) {
    // An inherited cursor leaves WA_SetCursor off, so only a wait cursor set on the window itself
    // counts as Hourglass.
    return window.testAttribute(Qt::WA_SetCursor) && window.cursor().shape() == Qt::WaitCursor
               ? MousePointer::Hourglass
               : MousePointer::Default;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/MousePointer.h"

#include <QPointer>
#include <QWidget>

#include <optional>

// The program's one way to set a mouse pointer: for the length of a scope.
// There are two pointers, the application-wide one (the core's MousePointer,
// shown through Qt's override cursor) and each window's own; whatever way the
// scope ends, each pointer it touched is put back as it was when it began.
class PointerScope {
public:
    // The application-wide hourglass, for a command that holds the event loop.
    static PointerScope Busy();
    // The hourglass on one window only.
    static PointerScope Busy(QWidget& window);
    // Both pointers at the default: a question or message is never asked under
    // the hourglass.
    static PointerScope Normal(QWidget& window);
    // Changes nothing now: for work that may leave the application-wide
    // pointer busy (a reader does) with no later step to restore it.
    static PointerScope Kept();

    ~PointerScope();
    PointerScope(const PointerScope&) = delete;
    PointerScope& operator=(const PointerScope&) = delete;

    // Makes MousePointer show its shape; call once a QApplication exists.
    static void InstallScreenHook();
    static MousePointer::Shape Screen();
    static MousePointer::Shape Window(const QWidget& window);

private:
    PointerScope(QWidget* window, std::optional<MousePointer::Shape> screen,
                 std::optional<MousePointer::Shape> own);
    static void SetWindow(QWidget& window, MousePointer::Shape shape);

    QPointer<QWidget> m_window;
    MousePointer::Shape m_screenBefore;
    MousePointer::Shape m_windowBefore = MousePointer::Default;
};

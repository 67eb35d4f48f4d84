#pragma once

#include "model/MousePointer.h"

class QWidget;

// Mouse pointers over Qt: the application-wide pointer (the core's
// MousePointer, shown through Qt's override cursor) and each window's own.
class Pointers {
public:
    // Makes MousePointer::SetScreen show its shape; call once a QApplication exists.
    static void InstallScreenHook();

    static void SetScreen(MousePointer::Shape shape) { MousePointer::SetScreen(shape); }
    static MousePointer::Shape Screen() { return MousePointer::Screen(); }

    static void SetWindow(QWidget& window, MousePointer::Shape shape);
    static MousePointer::Shape Window(const QWidget& window);
};

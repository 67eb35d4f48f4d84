// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MousePointer.h"

MousePointer::Shape MousePointer::s_shape = MousePointer::Default;
MousePointer::Hook MousePointer::s_hook;

MousePointer::Shape MousePointer::Screen() { return s_shape; }

void MousePointer::SetScreen(Shape shape) {
    s_shape = shape;
    // The shape is recorded even with no hook installed, so Screen() reports it; the hook only
    // shows it.
    if (s_hook) s_hook(shape);
}

void MousePointer::SetHook(Hook hook) { s_hook = std::move(hook); }

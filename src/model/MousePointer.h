// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// The application-wide mouse pointer as the core asks for it: the reader
// requests the hourglass for a long read. The core only records the requested
// shape; the window's PointerScope installs the hook that shows it, and is
// what everything outside the core sets the pointer with.
class MousePointer {
public:
    enum Shape { Default, Hourglass };

    static Shape Screen();
    static void SetScreen(Shape shape);

    using Hook = std::function<void(Shape)>;
    static void SetHook(Hook hook);

private:
    static Shape s_shape;
    static Hook s_hook;
};

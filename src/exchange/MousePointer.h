#pragma once

#include <functional>

// The screen's application-wide mouse pointer. The core only records the
// requested shape; the window installs a hook that shows it.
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

#pragma once

#include <functional>

// The screen's application-wide mouse pointer: program-wide state that the
// reader, the start-up and the window all set. The core only records the
// requested shape; the window installs a hook that shows it.
class MousePointer {
public:
    enum Shape { Default, Hourglass };

    static Shape Screen();
    static void SetScreen(Shape shape);

    using Hook = std::function<void(Shape)>;
    static void SetHook(Hook hook);

    // Puts the screen's pointer back as it was when the scope began, however
    // the scope ends: for callers with no later step that would restore it.
    class Keep {
    public:
        Keep() : m_shape(Screen()) {}
        ~Keep() { SetScreen(m_shape); }
        Keep(const Keep&) = delete;
        Keep& operator=(const Keep&) = delete;

    private:
        Shape m_shape;
    };

private:
    static Shape s_shape;
    static Hook s_hook;
};

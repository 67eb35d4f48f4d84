#pragma once

class QWidget;

// Shows the hourglass, application-wide or on one window, for the length of a
// command: whatever way the command ends, the pointer is back to the default
// when this goes out of scope. Restore() brings it back earlier.
class BusyPointer {
public:
    // Application-wide.
    BusyPointer();
    // On one window only.
    explicit BusyPointer(QWidget& window);
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

    void Restore();

private:
    QWidget* m_window = nullptr;
    bool m_busy = true;
};

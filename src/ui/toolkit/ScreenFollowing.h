// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>

class QScreen;
class QWidget;

// Keeps a top-level window fitted to its screen. Wayland tells the screen,
// and every window system the frame, only once the window is up; a move to
// another screen, or a change of the free area of the one it is on, fits it
// again.
class ScreenFollowing : public QObject {
    Q_OBJECT

public:
    // Called from the window's showEvent: follows the screen from the first
    // showing on, and fits now and once more when the frame is known.
    static void Shown(QWidget& window, const std::function<void()>& fit);
    // Moves a shown window's frame onto the free area of its screen, so that
    // no part of it lies off the screen.
    static void KeepOnScreen(QWidget& window);

private:
    ScreenFollowing(QWidget& window, std::function<void()> fit);
    void Follow(QScreen* screen);
    void Fit();

    std::function<void()> m_fit;
};

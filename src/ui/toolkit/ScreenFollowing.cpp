// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/ScreenFollowing.h"

#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

// Parented to the window, so the follower and every connection made to it go away when the window
// is destroyed.
ScreenFollowing::ScreenFollowing(QWidget& window, std::function<void()> fit)
    : QObject(&window), m_fit(std::move(fit)) {}

void ScreenFollowing::Shown(QWidget& window, const std::function<void()>& fit) {
    QWindow* handle = window.windowHandle();
    // The direct-child lookup keeps one follower per window, so showing the window again adds no
    // second set of connections.
    if (handle != nullptr &&
        window.findChild<ScreenFollowing*>({}, Qt::FindDirectChildrenOnly) == nullptr) {
        auto* following = new ScreenFollowing(window, fit);
        // On a move to another screen, the new screen's free-area changes are followed too, and
        // the window is fitted at once.
        connect(handle, &QWindow::screenChanged, following, [following](QScreen* now) {
            following->Follow(now);
            following->Fit();
        });
        following->Follow(handle->screen());
    }
    // Fits now, then once more from the event loop; the timer is tied to the window, so it does
    // not fire if the window is gone first.
    fit();
    QTimer::singleShot(0, &window, fit);
}

void ScreenFollowing::KeepOnScreen(QWidget& window) {
    const QScreen* shownOn = window.screen();
    if (shownOn == nullptr || !window.isVisible()) return;
    const QRect available = shownOn->availableGeometry();
    const QRect outer = window.frameGeometry();
    // Clamps the frame's corner into the free area; the max keeps the upper bound no lower than
    // the lower one, so a frame larger than the area sits at its left or top edge. Example: free
    // area 1920 wide from 0, frame 400 wide at x 1700: bound 1920 - 400 = 1520, so x becomes 1520.
    const QPoint inside(
        std::clamp(outer.left(), available.left(),
                   std::max(available.left(), available.right() + 1 - outer.width())),
        std::clamp(outer.top(), available.top(),
                   std::max(available.top(), available.bottom() + 1 - outer.height())));
    if (inside != outer.topLeft()) window.move(inside);
}

void ScreenFollowing::Follow(QScreen* screen) {
    if (screen == nullptr) return;
    // UniqueConnection stops a screen the window returns to from being connected twice and fitting
    // twice per change.
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenFollowing::Fit,
            Qt::UniqueConnection);
}

void ScreenFollowing::Fit() { m_fit(); }

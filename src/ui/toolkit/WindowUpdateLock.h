// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

// Suspends the redrawing of one widget while it is filled, so it is drawn once
// at the end rather than entry by entry. Redrawing resumes when the lock goes
// out of scope, also when the fill fails.
class WindowUpdateLock {
public:
    explicit WindowUpdateLock(QWidget& widget);
    ~WindowUpdateLock();
    WindowUpdateLock(const WindowUpdateLock&) = delete;
    WindowUpdateLock& operator=(const WindowUpdateLock&) = delete;

private:
    QPointer<QWidget> m_widget;
    bool m_wasEnabled;
};

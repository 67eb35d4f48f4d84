// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/WindowUpdateLock.h"

WindowUpdateLock::WindowUpdateLock(QWidget& widget)
    : m_widget(&widget), m_wasEnabled(widget.updatesEnabled()) {
    widget.setUpdatesEnabled(false);
}

WindowUpdateLock::~WindowUpdateLock() {
    // The QPointer turns null if the widget was deleted meanwhile, so nothing is touched then.
    if (m_widget && m_wasEnabled) m_widget->setUpdatesEnabled(true);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/WorkReport.h"

#include <QMutex>

namespace {

QMutex listenerLock;
WorkReport::Listener& TheListener() {
    static WorkReport::Listener listener;
    return listener;
}

}  // namespace

void WorkReport::SetListener(Listener listener) {
    const QMutexLocker locked(&listenerLock);
    TheListener() = std::move(listener);
}

void WorkReport::Notice(const QString& text) { Send(Kind::Notice, text); }

void WorkReport::Send(Kind kind, const QString& text) {
    Listener listener;
    {
        const QMutexLocker locked(&listenerLock);
        listener = TheListener();
    }
    if (listener) listener(kind, text);
}

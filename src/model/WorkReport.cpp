// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/WorkReport.h"

#include <QMutex>

#include <utility>

namespace {

QMutex listenerLock;
WorkReport::Listener& TheListener() {
    static WorkReport::Listener listener;
    return listener;
}

}  // namespace

WorkReport::Listener WorkReport::SetListener(Listener listener) {
    const QMutexLocker locked(&listenerLock);
    return std::exchange(TheListener(), std::move(listener));
}

void WorkReport::Notice(const QString& text) { Send(Kind::Notice, text); }

// The listener is copied under the lock and called only after the lock is released, so a listener
// that reports again or calls SetListener does not wait on the lock this call holds.
void WorkReport::Send(Kind kind, const QString& text) {
    Listener listener;
    {
        const QMutexLocker locked(&listenerLock);
        listener = TheListener();
    }
    if (listener) listener(kind, text);
}

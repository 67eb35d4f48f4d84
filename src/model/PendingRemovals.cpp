// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/PendingRemovals.h"

#include <QFile>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

#include <unistd.h>

namespace {

// Sixteen paths at most; a path of 4096 bytes or more, counting its closing zero byte, is never
// listed.
constexpr std::size_t Slots = 16;
constexpr std::size_t PathBytes = 4096;

// A signal handler may only read this: a path is written whole before its
// slot is marked used, and a slot is marked free before it is written again.
struct Slot {
    std::atomic<bool> used{false};
    char path[PathBytes];
};
// Fixed storage, so the signal handler reads the paths without allocating anything.
std::array<Slot, Slots> s_slots;
std::mutex s_guard;
struct sigaction s_previousInt;
struct sigaction s_previousTerm;

void RemoveAndHandOn(int signal) {
    // Put back before the signal is handed on, so the interrupted code finds errno as it left it.
    const int saved = errno;
    // From the last slot to the first: Add fills the lowest free slot, so while none is dropped, a
    // file listed after its folder is removed first.
    for (std::size_t i = Slots; i-- > 0;) {
        if (!s_slots[i].used.load()) continue;
        // unlink refuses a folder with EISDIR or EPERM; only then is rmdir tried.
        if (::unlink(s_slots[i].path) != 0 && (errno == EISDIR || errno == EPERM))
            ::rmdir(s_slots[i].path);
    }
    const struct sigaction& previous = signal == SIGINT ? s_previousInt : s_previousTerm;
    errno = saved;
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler != SIG_DFL &&
        previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    if (previous.sa_handler == SIG_IGN) return;
    // Ends the program by the signal, once this handler returns.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void InstallOnce() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = RemoveAndHandOn;
        sigemptyset(&action.sa_mask);
        // Both signals stay blocked while the handler runs, so a second one cannot start the
        // removals over midway.
        sigaddset(&action.sa_mask, SIGINT);
        sigaddset(&action.sa_mask, SIGTERM);
        ::sigaction(SIGINT, &action, &s_previousInt);
        ::sigaction(SIGTERM, &action, &s_previousTerm);
        return true;
    }();
    (void)installed;
}

}  // namespace

int PendingRemovals::Add(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    // An empty path, or one too long to fit with its zero byte, gets -1 and is not listed.
    if (bytes.isEmpty() || std::size_t(bytes.size()) >= PathBytes) return -1;
    const std::lock_guard lock(s_guard);
    InstallOnce();
    for (std::size_t i = 0; i < Slots; ++i) {
        if (s_slots[i].used.load()) continue;
        // The size plus one copies the closing zero byte, while the slot is still marked free, so
        // the handler skips it.
        std::memcpy(s_slots[i].path, bytes.constData(), std::size_t(bytes.size()) + 1);
        s_slots[i].used.store(true);
        return int(i);
    }
    return -1;
}

void PendingRemovals::Drop(int slot) {
    // The -1 of a full list lands here and is ignored, so a Scope that got no slot drops nothing.
    if (slot < 0 || std::size_t(slot) >= Slots) return;
    const std::lock_guard lock(s_guard);
    s_slots[std::size_t(slot)].used.store(false);
}

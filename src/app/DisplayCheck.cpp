// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DisplayCheck.h"

#include <QFileInfo>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace {

// Whether a local socket, by path or in the abstract namespace, takes a connection.
bool Connects(const QByteArray& path, bool abstract) {
    sockaddr_un address{};
    const std::size_t room = sizeof(address.sun_path) - 1;
    if (static_cast<std::size_t>(path.size()) > room) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return true;  // cannot tell; Qt will find out
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + (abstract ? 1 : 0), path.constData(),
                static_cast<std::size_t>(path.size()));
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) +
                               static_cast<std::size_t>(path.size()));
    const bool reached = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::close(fd);
    return reached;
}

// A DISPLAY of this machine ("[unix]:N[.S]") names a server that listens on
// /tmp/.X11-unix/XN; without one Qt aborts. A display over the network is left
// to Qt, which waits for it as long as it takes.
bool ReachesX11(const QString& display) {
    const qsizetype colon = display.lastIndexOf(u':');
    if (colon < 0) return false;
    const QString host = display.left(colon);
    if (!host.isEmpty() && host != u"unix") return true;
    bool number = false;
    const uint n = display.mid(colon + 1).section(u'.', 0, 0).toUInt(&number);
    if (!number) return false;
    const QByteArray socket = "/tmp/.X11-unix/X" + QByteArray::number(n);
    return Connects(socket, false) || Connects(socket, true);
}

// The platform Qt will load: a -platform argument, else QT_QPA_PLATFORM; its
// options after ":" and any fallbacks after ";" do not matter here.
QString ChosenPlatform(const QStringList& arguments, const QProcessEnvironment& environment) {
    QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == u"-platform" || arguments[i] == u"--platform") {
            platform = arguments[i + 1];
        }
    }
    platform = platform.section(QLatin1Char(';'), 0, 0);
    return platform.section(QLatin1Char(':'), 0, 0).trimmed();
}

bool HasX11(const QProcessEnvironment& environment) {
    const QString display = environment.value(QStringLiteral("DISPLAY"));
    return !display.isEmpty() && ReachesX11(display);
}

bool HasWayland(const QProcessEnvironment& environment) {
    if (!environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()) return true;
    // Without WAYLAND_DISPLAY a client tries the default socket.
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/wayland-0"));
}

}  // namespace

QString DisplayCheck::Problem(const QStringList& arguments,
                              const QProcessEnvironment& environment) {
    const QString platform = ChosenPlatform(arguments, environment);
    bool reachable = true;
    if (platform.isEmpty()) {
        reachable = HasX11(environment) || HasWayland(environment);
    } else if (platform == u"xcb") {
        reachable = HasX11(environment);
    } else if (platform.startsWith(u"wayland")) {
        reachable = HasWayland(environment);
    }
    if (reachable) return QString();
    const QString display = environment.value(QStringLiteral("DISPLAY"));
    const QString why = display.isEmpty()
                            ? QStringLiteral("DISPLAY and WAYLAND_DISPLAY are not set")
                            : QStringLiteral("no X server answers at DISPLAY=%1").arg(display);
    return QStringLiteral(
               "tw-viewer: no display to show the window on (%1); to run without one, "
               "use QT_QPA_PLATFORM=offscreen tw-viewer or xvfb-run tw-viewer\n")
        .arg(why);
}

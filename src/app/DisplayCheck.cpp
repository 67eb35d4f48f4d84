#include "app/DisplayCheck.h"

#include <QFileInfo>

namespace {

// The platform Qt will load: a -platform argument, else QT_QPA_PLATFORM; its
// options after ":" and any fallbacks after ";" do not matter here.
QString chosenPlatform(const QStringList& arguments, const QProcessEnvironment& environment) {
    QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == u"-platform" || arguments[i] == u"--platform") {
            platform = arguments[i + 1];
        }
    }
    platform = platform.section(QLatin1Char(';'), 0, 0);
    return platform.section(QLatin1Char(':'), 0, 0).trimmed();
}

bool hasX11(const QProcessEnvironment& environment) {
    return !environment.value(QStringLiteral("DISPLAY")).isEmpty();
}

bool hasWayland(const QProcessEnvironment& environment) {
    if (!environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()) return true;
    // Without WAYLAND_DISPLAY a client tries the default socket.
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/wayland-0"));
}

}  // namespace

QString DisplayCheck::Problem(const QStringList& arguments,
                              const QProcessEnvironment& environment) {
    const QString platform = chosenPlatform(arguments, environment);
    bool reachable = true;
    if (platform.isEmpty()) {
        reachable = hasX11(environment) || hasWayland(environment);
    } else if (platform == u"xcb") {
        reachable = hasX11(environment);
    } else if (platform.startsWith(u"wayland")) {
        reachable = hasWayland(environment);
    }
    if (reachable) return QString();
    return QStringLiteral(
        "tw-viewer: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set); "
        "to run without one, use QT_QPA_PLATFORM=offscreen tw-viewer or xvfb-run tw-viewer\n");
}

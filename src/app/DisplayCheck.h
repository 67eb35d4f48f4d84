// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Whether the window system Qt is about to use can be reached, judged before
// Qt tries: without one Qt aborts with a page of plug-in diagnostics. A DISPLAY
// of this machine must have a server listening on its socket.
class DisplayCheck {
public:
    // The one line to print when there is no display to show the window on;
    // empty when there is one, or when a platform without a display is chosen.
    static QString Problem(const QStringList& arguments, const QProcessEnvironment& environment);
};

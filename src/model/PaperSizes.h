// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// The paper sizes by the names Debian's libpaper gives them, and the one rule
// for the default paper that the window and tw-library share. Plain Qt Core,
// so tw-library checks a paper name without loading Qt Gui.
class PaperSizes {
public:
    struct Paper {
        QString name;  // libpaper's spelling ("a4", "letter", "DL")
        double widthPt;
        double heightPt;
    };

    // The paper of that name, whatever its letter case; none for a name
    // libpaper does not know.
    static std::optional<Paper> Named(const QString& name);
    // The system's paper as libpaper finds it: the PAPERSIZE variable, else the
    // first word of the file PAPERCONF names or of /etc/papersize, else A4.
    // Throws TW_Error when the name found there is no paper.
    static Paper Default();
    // The smallest paper, by its area, at least that wide and high upright;
    // none when no paper is.
    static std::optional<Paper> SmallestHolding(double widthPt, double heightPt);
    // A few names for a message that refuses one ("a4, a5, letter, ...").
    static QString SomeNames();
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

#include <cmath>

// The window's stored measures are twips: 1440 to the inch, 15 to a
// device-independent pixel. Qt scales those pixels for the screen, so a window
// laid out in them keeps its proportions and stays sharp at any scale.
constexpr int TwipsPerPixel = 15;

constexpr int TwipsToPixels(int twips) {
    return static_cast<int>(twips >= 0 ? (twips + TwipsPerPixel / 2) / TwipsPerPixel
                                       : -((-twips + TwipsPerPixel / 2) / TwipsPerPixel));
}

constexpr int PixelsToTwips(int pixels) { return pixels * TwipsPerPixel; }

// Left, top, width and height in twips, as a rectangle in pixels.
constexpr QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                 TwipsToPixels(height));
}

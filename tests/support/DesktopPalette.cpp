// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopPalette.h"

#include <QStyle>
#include <QStyleFactory>

#include <memory>

QPalette DesktopPalette::Light() {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

QPalette DesktopPalette::Dark() {
    QPalette dark;
    const auto set = [&dark](QPalette::ColorRole role, QColor color) {
        dark.setColor(QPalette::All, role, color);
    };
    set(QPalette::Window, QColor(42, 46, 50));
    set(QPalette::WindowText, QColor(252, 252, 252));
    set(QPalette::Base, QColor(27, 30, 32));
    set(QPalette::AlternateBase, QColor(35, 38, 41));
    set(QPalette::Text, QColor(252, 252, 252));
    set(QPalette::Button, QColor(49, 54, 59));
    set(QPalette::ButtonText, QColor(252, 252, 252));
    set(QPalette::BrightText, QColor(255, 255, 255));
    set(QPalette::Light, QColor(64, 70, 76));
    set(QPalette::Midlight, QColor(56, 62, 67));
    set(QPalette::Mid, QColor(32, 35, 38));
    set(QPalette::Dark, QColor(24, 26, 29));
    set(QPalette::Shadow, QColor(15, 16, 17));
    set(QPalette::Highlight, QColor(61, 174, 233));
    set(QPalette::HighlightedText, QColor(252, 252, 252));
    set(QPalette::Link, QColor(41, 128, 185));
    set(QPalette::ToolTipBase, QColor(49, 54, 59));
    set(QPalette::ToolTipText, QColor(252, 252, 252));
    set(QPalette::PlaceholderText, QColor(161, 169, 177));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        dark.setColor(QPalette::Disabled, role, QColor(110, 113, 115));
    }
    return dark;
}

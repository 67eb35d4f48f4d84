// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/FixedLook.h"

#include <QColor>
#include <QMenu>
#include <QWidget>

namespace {

const QColor Silver(192, 192, 192);
const QColor Grey(128, 128, 128);
const QColor Navy(0, 0, 128);

}  // namespace

QPalette FixedLook::Palette() {
    QPalette look;
    const auto all = [&look](QPalette::ColorRole role, const QColor& color) {
        look.setColor(QPalette::All, role, color);
    };
    all(QPalette::Window, Silver);
    all(QPalette::WindowText, Qt::black);
    all(QPalette::Base, Qt::white);
    all(QPalette::AlternateBase, QColor(240, 240, 240));
    all(QPalette::Text, Qt::black);
    all(QPalette::PlaceholderText, QColor(96, 96, 96));
    all(QPalette::Button, Silver);
    all(QPalette::ButtonText, Qt::black);
    all(QPalette::BrightText, Qt::white);
    all(QPalette::Light, Qt::white);
    all(QPalette::Midlight, QColor(223, 223, 223));
    all(QPalette::Mid, QColor(160, 160, 160));
    all(QPalette::Dark, Grey);
    all(QPalette::Shadow, Qt::black);
    all(QPalette::Highlight, Navy);
    all(QPalette::HighlightedText, Qt::white);
    all(QPalette::Link, QColor(0, 0, 238));
    all(QPalette::LinkVisited, QColor(85, 26, 139));
    all(QPalette::ToolTipBase, QColor(255, 255, 225));
    all(QPalette::ToolTipText, Qt::black);
    // Greyed text is etched on grey; the boxes of a disabled control turn grey.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        look.setColor(QPalette::Disabled, role, Grey);
    }
    look.setColor(QPalette::Disabled, QPalette::Base, Silver);
    look.setColor(QPalette::Disabled, QPalette::Highlight, Grey);
    return look;
}

void FixedLook::Apply(QWidget& window) {
    const QPalette look = Palette();
    window.setPalette(look);
    for (QMenu* menu : window.findChildren<QMenu*>()) menu->setPalette(look);
}

void FixedLook::Follow(QWidget& dialog, const QWidget* owner) {
    if (owner == nullptr) return;
    // A window that follows the desktop has no role of its own, so copying its
    // palette leaves the dialog following the desktop too.
    dialog.setPalette(owner->window()->palette());
}

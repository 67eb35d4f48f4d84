// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/toolkit/ToolbarButton.h"

#include <QToolBar>

#include <vector>

class QIcon;
class QToolButton;

// A toolbar of image-only buttons at the standard 23 x 22 pixels with 16 x 16
// images. A click reports the button (its key, tag and tool tip).
class ImageToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit ImageToolbar(QWidget* parent = nullptr);

    // Appends a button; its tool tip is also its accessible name.
    QToolButton* AddButton(const ToolbarButton& button, const QIcon& image);
    int ButtonCount() const { return static_cast<int>(m_buttons.size()); }
    const ToolbarButton& Button(int index) const;  // from 1
    QToolButton* ButtonWidget(int index) const;    // from 1

signals:
    void ButtonClick(const ToolbarButton& Button);

private:
    struct Entry {
        ToolbarButton button;
        QToolButton* widget;
    };
    std::vector<Entry> m_buttons;
};

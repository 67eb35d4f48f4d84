// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/ImageToolbar.h"

#include "model/TW_Error.h"

#include <QAction>
#include <QIcon>
#include <QToolButton>

namespace {
// Marked noreturn so Button and ButtonWidget need no return after their range checks.
[[noreturn]] void OutOfRange() {
    throw TW_Error(TW_Error::InvalidPropertyValue, QString(),
                   QStringLiteral("Index out of bounds"));
}
}  // namespace

ImageToolbar::ImageToolbar(QWidget* parent) : QToolBar(parent) {
    // The toolbar stays fixed in its window and cannot be dragged off or floated.
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setContentsMargins(0, 0, 0, 0);
}

QToolButton* ImageToolbar::AddButton(const ToolbarButton& button, const QIcon& image) {
    // The action, owned by the toolbar, has no text, so the button shows only its image.
    auto* action = new QAction(image, QString(), this);
    action->setToolTip(button.ToolTipText);
    action->setObjectName(button.Tag);
    addAction(action);
    // The tool button Qt made for the action once it was added; its size, focus and names are set
    // here.
    auto* widget = qobject_cast<QToolButton*>(widgetForAction(action));
    widget->setFixedSize(23, 22);
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setAccessibleName(button.ToolTipText);
    // A tag "Open" gives the object name "Toolbar1_Open".
    widget->setObjectName(QStringLiteral("Toolbar1_") + button.Tag);
    // The lambda keeps the index rather than a reference into the vector, because later push_back
    // calls can move its storage.
    const std::size_t index = m_buttons.size();
    m_buttons.push_back(Entry{button, widget});
    connect(action, &QAction::triggered, this, [this, index] {
        const ToolbarButton clicked = m_buttons[index].button;  // a copy: handlers may add buttons
        emit ButtonClick(clicked);
    });
    return widget;
}

const ToolbarButton& ImageToolbar::Button(int index) const {
    // Indexes count from 1: with three buttons 1 to 3 are valid, and 0 or 4 throw
    // InvalidPropertyValue.
    if (index < 1 || index > ButtonCount()) OutOfRange();
    return m_buttons[static_cast<std::size_t>(index - 1)].button;
}

QToolButton* ImageToolbar::ButtonWidget(int index) const {
    if (index < 1 || index > ButtonCount()) OutOfRange();
    return m_buttons[static_cast<std::size_t>(index - 1)].widget;
}

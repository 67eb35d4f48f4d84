// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/StatusBar.h"

#include "model/TW_Error.h"

#include <QLabel>

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent) { setSizeGripEnabled(false); }

void StatusBar::AddPanel(int width, int minimumWidth, const QString& description) {
    auto* label = new QLabel(this);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setTextFormat(Qt::PlainText);
    label->setMargin(1);
    label->setAccessibleDescription(description);
    // The count before push_back is one less than the new panel's number, so panels are named
    // Panel1, Panel2 and so on in the order added.
    label->setObjectName(QStringLiteral("Panel%1").arg(m_panels.size() + 1));
    // A positive width fixes the panel at stretch 0; zero or a negative width gives stretch 1, so
    // it shares the leftover width, never below minimumWidth.
    if (width > 0) {
        label->setFixedWidth(width);
        addWidget(label, 0);
    } else {
        label->setMinimumWidth(minimumWidth);
        addWidget(label, 1);
    }
    m_panels.push_back(label);
}

QLabel* StatusBar::Panel(int panel) const {
    // Positions count from 1: 0, negatives and anything past the last panel raise TW_Error rather
    // than index the vector.
    if (panel < 1 || panel > PanelCount()) {
        throw TW_Error(TW_Error::InvalidPropertyValue, QString(),
                       QStringLiteral("Index out of bounds"));
    }
    return m_panels[static_cast<std::size_t>(panel - 1)];
}

QString StatusBar::PanelText(int panel) const { return Panel(panel)->text(); }

void StatusBar::SetPanelText(int panel, const QString& text) { Panel(panel)->setText(text); }

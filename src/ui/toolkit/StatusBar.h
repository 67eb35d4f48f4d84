// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStatusBar>

#include <vector>

class QLabel;

// A status bar of text panels, numbered from 1. Every panel but the last has a
// fixed width; the last takes the rest, never less than its minimum.
class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    // Appends a panel; width 0 makes it take the remaining width. A screen
    // reader reads the panel's text as its name and the description says
    // which panel it is.
    void AddPanel(int width, int minimumWidth, const QString& description);
    int PanelCount() const { return static_cast<int>(m_panels.size()); }
    QString PanelText(int panel) const;
    void SetPanelText(int panel, const QString& text);
    QLabel* Panel(int panel) const;

private:
    std::vector<QLabel*> m_panels;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListWidget>

// A list box in which several entries can be selected at once; a click on an
// entry toggles its selection. Positions count from 0.
class MultiSelectListBox : public QListWidget {
    Q_OBJECT
public:
    explicit MultiSelectListBox(QWidget* parent = nullptr);

    void Clear() { clear(); }
    void AddItem(const QString& item) { addItem(item); }
    int ListCount() const { return count(); }
    QString List(int index) const;
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    int SelCount() const;
};

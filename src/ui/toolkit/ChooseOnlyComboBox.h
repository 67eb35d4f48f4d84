// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

// A drop-down list the user can only choose from. Setting Text selects the
// entry with exactly that text and fails (TW_Error 380) when there is none:
// the list cannot show a text that is not one of its entries.
class ChooseOnlyComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ChooseOnlyComboBox(QWidget* parent = nullptr);

    void Clear() { clear(); }
    void AddItem(const QString& item) { addItem(item); }
    int ListCount() const { return count(); }

    // The selected entry's text; empty when none is selected.
    QString Text() const;
    void SetText(const QString& text);

    // -1 when no entry is selected; setting -1 selects none.
    int ListIndex() const { return currentIndex(); }
    void SetListIndex(int index);

    // The list drops down in the look of the combo box's window; styles that
    // draw it as a menu would give it the desktop's menu palette.
    void showPopup() override;
};

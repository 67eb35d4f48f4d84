// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/ChooseOnlyComboBox.h"

#include "model/TW_Error.h"
#include "ui/toolkit/FixedLook.h"

#include <QAbstractItemView>

ChooseOnlyComboBox::ChooseOnlyComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    // The width follows the minimum contents length setting rather than the entries, so adding
    // long items does not widen the box.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

// Returns empty whenever no entry is selected, whatever currentText gives then.
QString ChooseOnlyComboBox::Text() const { return currentIndex() < 0 ? QString() : currentText(); }

void ChooseOnlyComboBox::SetText(const QString& text) {
    // The match is exact and case-sensitive, so "Wizard" does not select an entry "wizard".
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        // The error names the list by its accessible name, or by its object name when that is
        // empty.
        const QString list = accessibleName().isEmpty() ? objectName() : accessibleName();
        throw TW_Error(TW_Error::InvalidPropertyValue, QString(),
                       QStringLiteral("\"%1\" is not an entry of the %2 list").arg(text, list));
    }
    setCurrentIndex(index);
}

void ChooseOnlyComboBox::SetListIndex(int index) {
    // With three entries the valid indexes are -1 to 2; -1 clears the selection, and 3 or -2
    // throws.
    if (index < -1 || index >= count()) {
        throw TW_Error(TW_Error::InvalidPropertyValue, QString(),
                       QStringLiteral("Invalid property value"));
    }
    setCurrentIndex(index);
}

void ChooseOnlyComboBox::showPopup() {
    // The entries are drawn from the list's own roles over the menu palette.
    FixedLook::Follow(*view()->window(), this);
    // Both the popup's own window and the list view inside it copy the look.
    FixedLook::Follow(*view(), this);
    QComboBox::showPopup();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/MultiSelectListBox.h"

#include "model/TW_Error.h"

namespace {
// Every rejected index raises this same error, whichever accessor rejected it.
[[noreturn]] void OutOfRange() {
    throw TW_Error(TW_Error::InvalidPropertyValue, QString(),
                   QStringLiteral("Invalid property array index"));
}
}  // namespace

MultiSelectListBox::MultiSelectListBox(QWidget* parent) : QListWidget(parent) {
    // MultiSelection makes a plain click toggle one entry and leave the others as they are, so no
    // modifier key is needed.
    setSelectionMode(QAbstractItemView::MultiSelection);
    // Lets the view take every row's height from one row.
    setUniformItemSizes(true);
}

QString MultiSelectListBox::List(int index) const {
    // Valid positions run from 0 to count() - 1; a negative index or count() itself throws.
    if (index < 0 || index >= count()) OutOfRange();
    return item(index)->text();
}

bool MultiSelectListBox::Selected(int index) const {
    if (index < 0 || index >= count()) OutOfRange();
    return item(index)->isSelected();
}

void MultiSelectListBox::SetSelected(int index, bool selected) {
    if (index < 0 || index >= count()) OutOfRange();
    item(index)->setSelected(selected);
}

int MultiSelectListBox::SelCount() const {
    // A list widget has one column, so there is one selected index for each selected entry.
    return static_cast<int>(selectionModel()->selectedIndexes().size());
}

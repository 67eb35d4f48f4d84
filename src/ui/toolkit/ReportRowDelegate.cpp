// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/ReportRowDelegate.h"

// Works on a copy of the option, so only the focus flag is dropped and the option the view passed
// in stays as it was.
void ReportRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyleOptionViewItem cell(option);
    cell.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, cell, index);
}

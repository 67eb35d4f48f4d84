// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/HeadlessListView.h"

#include "model/TW_Error.h"

#include <utility>

namespace {

[[noreturn]] void OutOfRange() {
    throw TW_Error(TW_Error::InvalidPropertyValue, QString(),
                   QStringLiteral("Index out of bounds"));
}
}  // namespace

// Zero is the value for "no row selected."
void HeadlessListView::Clear() {
    m_rows.Clear();
    m_selected = 0;
}

int HeadlessListView::Add() {
    // ListRows counts positions from 0, so adding 1 gives the list's position from 1. Only the
    // first row added to an empty list selects itself.
    const int added = m_rows.Append() + 1;
    if (added == 1) m_selected = 1;
    return added;
}

void HeadlessListView::AdoptRows(ListRows&& rows) {
    m_rows = std::move(rows);
    m_selected = Count() > 0 ? 1 : 0;
}

QString HeadlessListView::SubItems(int index, int subItem) const {
    // Sub-items 1 and 2 are pool columns 1 and 2; column 0 is reached through Text.
    if (subItem < 1 || subItem > 2) OutOfRange();
    return m_rows.Text(Row(index), subItem);
}

void HeadlessListView::SetSubItems(int index, int subItem, const QString& text) {
    if (subItem < 1 || subItem > 2) OutOfRange();
    m_rows.SetText(Row(index), subItem, text);
}

void HeadlessListView::SetSelectedIndex(int index) {
    // Zero is accepted here, to clear the selection, but not by Row.
    if (index < 0 || index > Count()) OutOfRange();
    m_selected = index;
}

int HeadlessListView::Row(int index) const {
    if (index < 1 || index > Count()) OutOfRange();
    return index - 1;
}

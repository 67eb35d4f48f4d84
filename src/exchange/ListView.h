// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class ListRows;

// The rows of a report-style list view with check boxes, as the reader, the
// window and the imports use them. Positions count from 1. The window binds it
// to its real list; HeadlessListView keeps rows in memory for the command line.
class ListView {
public:
    virtual ~ListView() = default;

    // ListItems
    virtual void Clear() = 0;
    // Appends an empty, unchecked row and returns its position. The first row
    // added to an empty list becomes the selected row.
    virtual int Add() = 0;
    virtual int Count() const = 0;
    // Replaces every row with the given set in one step, as Clear and adding
    // them one by one would, and leaves the set empty. The first row becomes
    // the selected row.
    virtual void AdoptRows(ListRows&& rows) = 0;

    // Item properties; SubItems 1 and 2 are the second and third columns.
    virtual bool Checked(int index) const = 0;
    virtual void SetChecked(int index, bool checked) = 0;
    virtual QString Text(int index) const = 0;
    virtual void SetText(int index, const QString& text) = 0;
    virtual QString SubItems(int index, int subItem) const = 0;
    virtual void SetSubItems(int index, int subItem, const QString& text) = 0;

    // Position of the selected row, 0 when no row is selected.
    virtual int SelectedIndex() const = 0;
    virtual void SetSelectedIndex(int index) = 0;

    // Redraw suspension: rows added while suspended are shown in one go.
    virtual void LockWindowUpdate() = 0;
    virtual void UnlockWindowUpdate() = 0;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/ListRows.h"
#include "exchange/ListView.h"

// List rows kept in memory, for the command-line program and the tests.
// A file may give millions of rows, so a row's texts live in a shared pool.
class HeadlessListView final : public ListView {
public:
    void Clear() override;
    int Add() override;
    int Count() const override { return m_rows.Size(); }
    void AdoptRows(ListRows&& rows) override;

    bool Checked(int index) const override { return m_rows.Checked(Row(index)); }
    void SetChecked(int index, bool checked) override { m_rows.SetChecked(Row(index), checked); }
    QString Text(int index) const override { return m_rows.Text(Row(index), 0); }
    void SetText(int index, const QString& text) override { m_rows.SetText(Row(index), 0, text); }
    QString SubItems(int index, int subItem) const override;
    void SetSubItems(int index, int subItem, const QString& text) override;

    int SelectedIndex() const override { return m_selected; }
    void SetSelectedIndex(int index) override;

    void LockWindowUpdate() override { m_locked = true; }
    void UnlockWindowUpdate() override { m_locked = false; }
    bool IsLocked() const { return m_locked; }

private:
    // The position from 0 of a row given from 1, range-checked.
    int Row(int index) const;

    ListRows m_rows;
    int m_selected = 0;
    bool m_locked = false;
};

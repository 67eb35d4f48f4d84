#pragma once

#include "exchange/ListView.h"

#include <vector>

// List rows kept in memory, for the command-line program and the tests.
class HeadlessListView final : public ListView {
public:
    void Clear() override;
    int Add() override;
    int Count() const override { return static_cast<int>(m_rows.size()); }

    bool Checked(int index) const override { return row(index).checked; }
    void SetChecked(int index, bool checked) override { row(index).checked = checked; }
    QString Text(int index) const override { return row(index).columns[0]; }
    void SetText(int index, const QString& text) override { row(index).columns[0] = text; }
    QString SubItems(int index, int subItem) const override;
    void SetSubItems(int index, int subItem, const QString& text) override;

    int SelectedIndex() const override { return m_selected; }
    void SetSelectedIndex(int index) override;

    void LockWindowUpdate() override { m_locked = true; }
    void UnlockWindowUpdate() override { m_locked = false; }
    bool IsLocked() const { return m_locked; }

private:
    struct Row {
        QString columns[3];
        bool checked = false;
    };
    Row& row(int index);
    const Row& row(int index) const;

    std::vector<Row> m_rows;
    int m_selected = 0;
    bool m_locked = false;
};

#pragma once

#include "exchange/ListView.h"
#include "exchange/RowTextPool.h"

#include <deque>

// List rows kept in memory, for the command-line program and the tests.
// A file may give millions of rows, so a row's texts live in a shared pool and
// rows grow in blocks and never move.
class HeadlessListView final : public ListView {
public:
    void Clear() override;
    int Add() override;
    int Count() const override { return static_cast<int>(m_rows.size()); }

    bool Checked(int index) const override { return row(index).checked; }
    void SetChecked(int index, bool checked) override { row(index).checked = checked; }
    QString Text(int index) const override { return m_texts.text(row(index).texts, 0); }
    void SetText(int index, const QString& text) override {
        m_texts.set(row(index).texts, 0, text);
    }
    QString SubItems(int index, int subItem) const override;
    void SetSubItems(int index, int subItem, const QString& text) override;

    int SelectedIndex() const override { return m_selected; }
    void SetSelectedIndex(int index) override;

    void LockWindowUpdate() override { m_locked = true; }
    void UnlockWindowUpdate() override { m_locked = false; }
    bool IsLocked() const { return m_locked; }

private:
    struct Row {
        RowTextPool::Texts texts;
        bool checked = false;
    };
    Row& row(int index);
    const Row& row(int index) const;

    std::deque<Row> m_rows;
    RowTextPool m_texts;
    int m_selected = 0;
    bool m_locked = false;
};

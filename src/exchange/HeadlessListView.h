#pragma once

#include "exchange/ListView.h"

#include <QStringView>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// List rows kept in memory, for the command-line program and the tests.
// A file may give millions of rows, so a row is a few numbers and its three
// texts lie side by side in large shared chunks rather than in strings of
// their own, as Latin-1 where they allow it; rows grow in blocks and never move.
class HeadlessListView final : public ListView {
public:
    void Clear() override;
    int Add() override;
    int Count() const override { return static_cast<int>(m_rows.size()); }

    bool Checked(int index) const override { return row(index).checked; }
    void SetChecked(int index, bool checked) override { row(index).checked = checked; }
    QString Text(int index) const override { return column(row(index), 0); }
    void SetText(int index, const QString& text) override { setColumn(row(index), 0, text); }
    QString SubItems(int index, int subItem) const override;
    void SetSubItems(int index, int subItem, const QString& text) override;

    int SelectedIndex() const override { return m_selected; }
    void SetSelectedIndex(int index) override;

    void LockWindowUpdate() override { m_locked = true; }
    void UnlockWindowUpdate() override { m_locked = false; }
    bool IsLocked() const { return m_locked; }

private:
    struct Row {
        std::uint32_t chunk = 0;
        std::uint32_t offset = 0;               // of the first column's text
        std::array<std::uint32_t, 3> length{};  // in characters
        bool checked = false;
        bool wide = false;  // texts stored as UTF-16, else as Latin-1 bytes
    };
    Row& row(int index);
    const Row& row(int index) const;
    QString column(const Row& r, int column) const;
    void setColumn(Row& r, int column, QStringView text);
    bool appendLatin1(Row& r, int column, QStringView text);
    char* reserve(std::size_t size);

    std::deque<Row> m_rows;
    std::vector<std::unique_ptr<char[]>> m_chunks;
    std::size_t m_used = 0;      // bytes taken in the last chunk
    std::size_t m_capacity = 0;  // bytes the last chunk holds
    int m_selected = 0;
    bool m_locked = false;
};

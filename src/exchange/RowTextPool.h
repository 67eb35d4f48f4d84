// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The three column texts of many list rows, side by side in large shared
// chunks, as Latin-1 bytes where a row's texts allow it and UTF-16 otherwise.
// A file may give millions of rows: a row then costs a few numbers and its
// characters, not three strings of its own. A row being filled is the last
// thing in the pool, so its texts grow in place; changing an older row writes
// its texts anew and leaves the old ones unused until the pool is cleared.
class RowTextPool {
public:
    static constexpr int Columns = 3;

    // Where one row's texts are; a default value holds three empty texts.
    struct Texts {
        std::uint32_t chunk = 0;
        std::uint32_t offset = 0;                     // of the first column's text
        std::array<std::uint32_t, Columns> length{};  // in characters
        bool wide = false;                            // UTF-16, else Latin-1
    };

    QString Text(const Texts& texts, int column) const;
    void Set(Texts& texts, int column, QStringView text);
    void Clear();

private:
    bool AppendLatin1(Texts& texts, int column, QStringView text);
    char* Reserve(std::size_t size);

    std::vector<std::unique_ptr<char[]>> m_chunks;
    std::size_t m_used = 0;      // bytes taken in the last chunk
    std::size_t m_capacity = 0;  // bytes the last chunk holds
};

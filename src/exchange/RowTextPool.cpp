// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/RowTextPool.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::size_t ChunkBytes = std::size_t(1) << 20;
}  // namespace

void RowTextPool::Clear() {
    m_chunks.clear();
    m_used = 0;
    m_capacity = 0;
}

QString RowTextPool::Text(const Texts& r, int column) const {
    const std::uint32_t size = r.length[static_cast<std::size_t>(column)];
    if (size == 0) return QString();
    std::size_t at = r.offset;
    for (int i = 0; i < column; ++i) at += r.length[static_cast<std::size_t>(i)] * (r.wide ? 2 : 1);
    const char* from = m_chunks[r.chunk].get() + at;
    if (!r.wide) return QString::fromLatin1(from, static_cast<qsizetype>(size));
    QString text(static_cast<qsizetype>(size), Qt::Uninitialized);
    std::memcpy(text.data(), from, std::size_t(size) * 2);
    return text;
}

char* RowTextPool::Reserve(std::size_t size) {
    if (m_chunks.empty() || m_capacity - m_used < size) {
        m_capacity = std::max(ChunkBytes, size);
        m_chunks.push_back(std::make_unique_for_overwrite<char[]>(m_capacity));
        m_used = 0;
    }
    char* out = m_chunks.back().get() + m_used;
    m_used += size;
    return out;
}

bool RowTextPool::AppendLatin1(Texts& r, int column, QStringView text) {
    // The reader fills a new row column by column: its texts end the pool and
    // the columns after this one are still empty, so the text goes at the end.
    const auto index = static_cast<std::size_t>(column);
    for (std::size_t i = index + 1; i < Columns; ++i) {
        if (r.length[i] != 0) return false;
    }
    if (r.wide || m_chunks.empty()) return false;
    std::size_t before = 0;
    for (std::size_t i = 0; i < index; ++i) before += r.length[i];
    const bool empty = before + r.length[index] == 0;
    const bool last =
        r.chunk + 1 == m_chunks.size() && r.offset + before + r.length[index] == m_used;
    if (!empty && !last) return false;
    const std::size_t at = empty ? m_used : r.offset + before;
    const auto size = static_cast<std::size_t>(text.size());
    if (m_capacity - at < size) return false;
    char* out = m_chunks.back().get() + at;
    const char16_t* from = text.utf16();
    for (std::size_t i = 0; i < size; ++i) {
        if (from[i] > 0xFF) return false;  // nothing is taken until the end
        out[i] = static_cast<char>(from[i]);
    }
    if (empty) {
        r.chunk = static_cast<std::uint32_t>(m_chunks.size() - 1);
        r.offset = static_cast<std::uint32_t>(at);
    }
    m_used = at + size;
    r.length[index] = static_cast<std::uint32_t>(size);
    return true;
}

void RowTextPool::Set(Texts& r, int column, QStringView text) {
    if (AppendLatin1(r, column, text)) return;
    // The row's texts are written anew side by side. A row being filled is the
    // last thing in the pool, so its texts are rewritten in place; an older
    // row's old texts stay behind unused.
    std::array<QString, Columns> texts;
    for (int i = 0; i < Columns; ++i) texts[static_cast<std::size_t>(i)] = this->Text(r, i);
    texts[static_cast<std::size_t>(column)] = text.toString();
    bool wide = false;
    std::size_t chars = 0;
    for (const QString& t : texts) {
        chars += static_cast<std::size_t>(t.size());
        for (QChar c : t) wide = wide || c.unicode() > 0xFF;
    }
    std::size_t oldBytes = 0;
    for (std::uint32_t l : r.length) oldBytes += l * (r.wide ? 2 : 1);
    if (oldBytes > 0 && r.chunk + 1 == m_chunks.size() && r.offset + oldBytes == m_used) {
        m_used = r.offset;  // give the row's old texts back before writing the new ones
    }
    if (chars > 0) {
        char* out = Reserve(chars * (wide ? 2 : 1));
        r.chunk = static_cast<std::uint32_t>(m_chunks.size() - 1);
        r.offset = static_cast<std::uint32_t>(out - m_chunks.back().get());
        for (const QString& t : texts) {
            if (wide) {
                std::memcpy(out, t.utf16(), static_cast<std::size_t>(t.size()) * 2);
                out += t.size() * 2;
            } else {
                for (QChar c : t) *out++ = static_cast<char>(c.unicode());
            }
        }
    }
    for (int i = 0; i < Columns; ++i) {
        r.length[static_cast<std::size_t>(i)] =
            static_cast<std::uint32_t>(texts[static_cast<std::size_t>(i)].size());
    }
    r.wide = wide;
}

#include "exchange/HeadlessListView.h"

#include "model/TW_Error.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

namespace {
constexpr std::size_t ChunkChars = std::size_t(1) << 16;

[[noreturn]] void outOfRange() {
    throw TW_Error(TW_Error::InvalidPropertyValue, QString(),
                   QStringLiteral("Index out of bounds"));
}
}  // namespace

void HeadlessListView::Clear() {
    std::deque<Row>().swap(m_rows);
    m_chunks.clear();
    m_used = 0;
    m_capacity = 0;
    m_selected = 0;
}

int HeadlessListView::Add() {
    m_rows.emplace_back();
    if (m_rows.size() == 1) m_selected = 1;
    return Count();
}

QString HeadlessListView::SubItems(int index, int subItem) const {
    if (subItem < 1 || subItem > 2) outOfRange();
    return column(row(index), subItem);
}

void HeadlessListView::SetSubItems(int index, int subItem, const QString& text) {
    if (subItem < 1 || subItem > 2) outOfRange();
    setColumn(row(index), subItem, text);
}

void HeadlessListView::SetSelectedIndex(int index) {
    if (index < 0 || index > Count()) outOfRange();
    m_selected = index;
}

QString HeadlessListView::column(const Row& r, int column) const {
    const std::uint32_t size = r.length[static_cast<std::size_t>(column)];
    if (size == 0) return QString();
    std::uint32_t at = r.offset;
    for (int i = 0; i < column; ++i) at += r.length[static_cast<std::size_t>(i)];
    return QString(reinterpret_cast<const QChar*>(m_chunks[r.chunk].get() + at),
                   static_cast<qsizetype>(size));
}

char16_t* HeadlessListView::reserve(std::size_t size) {
    if (m_chunks.empty() || m_capacity - m_used < size) {
        m_capacity = std::max(ChunkChars, size);
        m_chunks.push_back(std::make_unique<char16_t[]>(m_capacity));
        m_used = 0;
    }
    char16_t* out = m_chunks.back().get() + m_used;
    m_used += size;
    return out;
}

void HeadlessListView::setColumn(Row& r, int column, QStringView text) {
    // The row's texts are written anew side by side. A row being filled is the
    // last thing in the pool, so its texts are rewritten in place; an older
    // row's old texts stay behind unused.
    QVarLengthArray<char16_t, 256> joined;
    std::array<std::uint32_t, 3> length = r.length;
    length[static_cast<std::size_t>(column)] = static_cast<std::uint32_t>(text.size());
    std::uint32_t oldTotal = 0;
    for (std::uint32_t l : r.length) oldTotal += l;
    const std::uint32_t at = r.offset;
    std::uint32_t from = at;
    for (int i = 0; i < 3; ++i) {
        const auto index = static_cast<std::size_t>(i);
        if (i == column) {
            joined.append(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
        } else if (r.length[index] > 0) {
            joined.append(m_chunks[r.chunk].get() + from, r.length[index]);
        }
        from += r.length[index];
    }
    const bool last = oldTotal > 0 && r.chunk + 1 == m_chunks.size() && at + oldTotal == m_used;
    if (last) m_used = at;  // give the row's old texts back before writing the new ones
    char16_t* out = joined.isEmpty() ? nullptr : reserve(static_cast<std::size_t>(joined.size()));
    if (out != nullptr) {
        std::memcpy(out, joined.constData(), static_cast<std::size_t>(joined.size()) * 2);
        r.chunk = static_cast<std::uint32_t>(m_chunks.size() - 1);
        r.offset = static_cast<std::uint32_t>(out - m_chunks.back().get());
    }
    r.length = length;
}

HeadlessListView::Row& HeadlessListView::row(int index) {
    if (index < 1 || index > Count()) outOfRange();
    return m_rows[static_cast<std::size_t>(index - 1)];
}

const HeadlessListView::Row& HeadlessListView::row(int index) const {
    if (index < 1 || index > Count()) outOfRange();
    return m_rows[static_cast<std::size_t>(index - 1)];
}

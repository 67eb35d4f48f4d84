#include "exchange/HeadlessListView.h"

#include "model/TW_Error.h"

namespace {

[[noreturn]] void outOfRange() {
    throw TW_Error(TW_Error::InvalidPropertyValue, QString(),
                   QStringLiteral("Index out of bounds"));
}
}  // namespace

void HeadlessListView::Clear() {
    std::deque<Row>().swap(m_rows);
    m_texts.clear();
    m_selected = 0;
}

int HeadlessListView::Add() {
    m_rows.emplace_back();
    if (m_rows.size() == 1) m_selected = 1;
    return Count();
}

QString HeadlessListView::SubItems(int index, int subItem) const {
    if (subItem < 1 || subItem > 2) outOfRange();
    return m_texts.text(row(index).texts, subItem);
}

void HeadlessListView::SetSubItems(int index, int subItem, const QString& text) {
    if (subItem < 1 || subItem > 2) outOfRange();
    m_texts.set(row(index).texts, subItem, text);
}

void HeadlessListView::SetSelectedIndex(int index) {
    if (index < 0 || index > Count()) outOfRange();
    m_selected = index;
}

HeadlessListView::Row& HeadlessListView::row(int index) {
    if (index < 1 || index > Count()) outOfRange();
    return m_rows[static_cast<std::size_t>(index - 1)];
}

const HeadlessListView::Row& HeadlessListView::row(int index) const {
    if (index < 1 || index > Count()) outOfRange();
    return m_rows[static_cast<std::size_t>(index - 1)];
}

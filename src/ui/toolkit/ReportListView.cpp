// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/ReportListView.h"

#include "model/TW_Error.h"
#include "ui/toolkit/ReportListModel.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionViewItem>

#include <utility>

namespace {

[[noreturn]] void OutOfRange() {
    throw TW_Error(TW_Error::InvalidPropertyValue, QString(),
                   QStringLiteral("Index out of bounds"));
}

}  // namespace

ReportListView::ReportListView(QWidget* parent)
    : QTreeView(parent), m_model(new ReportListModel(this)) {
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);  // lets the view lay out 100,000 rows without measuring each
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);  // a row's text is its spell's name
    setSortingEnabled(false);  // sorting is the ColumnClick handler's to decide
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setHighlightSections(false);
    connect(header(), &QHeaderView::sectionClicked, this,
            [this](int logicalIndex) { emit ColumnClick(logicalIndex + 1); });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) emit ItemClick(index.row() + 1);
    });
}

ReportListView::~ReportListView() = default;

void ReportListView::SetColumns(const QStringList& headers, const QList<int>& widths) {
    m_model->SetHeaders(headers);
    for (int i = 0; i < widths.size(); ++i) header()->resizeSection(i, widths[i]);
}

void ReportListView::Clear() {
    m_pendingSelection = 0;
    m_model->ClearRows();
    SetSorted(false);
}

int ReportListView::Add() {
    const int row = m_model->AppendRow();
    if (row == 0) {
        if (m_model->IsSuspended()) {
            m_pendingSelection = 1;
        } else {
            SelectRow(0);
        }
    }
    return row + 1;
}

void ReportListView::AdoptRows(ListRows&& rows) {
    m_pendingSelection = 0;
    m_model->AdoptRows(std::move(rows));
    SetSorted(false);
    if (Count() == 0) return;
    // As with Add: a suspended list selects its first row when it is shown.
    if (m_model->IsSuspended()) {
        m_pendingSelection = 1;
    } else {
        SelectRow(0);
    }
}

int ReportListView::Count() const { return m_model->Size(); }

int ReportListView::CheckedIndex(int index) const {
    if (index < 1 || index > Count()) OutOfRange();
    return index - 1;
}

bool ReportListView::Checked(int index) const { return m_model->Checked(CheckedIndex(index)); }

void ReportListView::SetChecked(int index, bool checked) {
    m_model->SetChecked(CheckedIndex(index), checked);
}

QString ReportListView::Text(int index) const { return m_model->Text(CheckedIndex(index), 0); }

void ReportListView::SetText(int index, const QString& text) {
    m_model->SetText(CheckedIndex(index), 0, text);
}

QString ReportListView::SubItems(int index, int subItem) const {
    if (subItem < 1 || subItem >= ReportListModel::Columns) OutOfRange();
    return m_model->Text(CheckedIndex(index), subItem);
}

void ReportListView::SetSubItems(int index, int subItem, const QString& text) {
    if (subItem < 1 || subItem >= ReportListModel::Columns) OutOfRange();
    m_model->SetText(CheckedIndex(index), subItem, text);
}

int ReportListView::SelectedIndex() const {
    if (m_pendingSelection > 0) return m_pendingSelection;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? 0 : rows.constFirst().row() + 1;
}

void ReportListView::SetSelectedIndex(int index) {
    if (index < 0 || index > Count()) OutOfRange();
    m_pendingSelection = 0;
    if (index == 0) {
        SelectRow(-1);
    } else if (index > m_model->rowCount()) {
        m_pendingSelection = index;  // shown once the rows are published
    } else {
        SelectRow(index - 1);
    }
}

int ReportListView::SelectedItemIndex() const {
    const int index = SelectedIndex();
    if (index == 0) {
        throw TW_Error(TW_Error::ObjectNotSet, QString(),
                       QStringLiteral("No item is selected in the list"));
    }
    return index;
}

QString ReportListView::SelectedItemText() const { return Text(SelectedItemIndex()); }

void ReportListView::LockWindowUpdate() {
    if (m_lockDepth++ > 0) return;
    setUpdatesEnabled(false);
    m_model->Suspend();
}

void ReportListView::UnlockWindowUpdate() {
    if (m_lockDepth == 0 || --m_lockDepth > 0) return;
    m_model->Resume();
    if (m_pendingSelection > 0) {
        const int row = m_pendingSelection - 1;
        m_pendingSelection = 0;
        if (row < m_model->rowCount()) SelectRow(row);
    }
    setUpdatesEnabled(true);
}

void ReportListView::SetSortKey(int column) {
    if (column < 0 || column >= ReportListModel::Columns) OutOfRange();
    m_sortKey = column;
}

void ReportListView::SetSorted(bool sorted) {
    m_sorted = sorted;
    if (sorted) {
        m_model->sort(m_sortKey, m_sortOrder);
        if (currentIndex().isValid()) scrollTo(currentIndex());
    }
    ShowSortIndicator();
}

void ReportListView::ShowSortIndicator() {
    header()->setSortIndicatorShown(m_sorted);
    if (m_sorted) header()->setSortIndicator(m_sortKey, m_sortOrder);
}

void ReportListView::SelectRow(int row) {
    if (row < 0) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    const QModelIndex index = m_model->index(row, 0);
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

bool ReportListView::OnCheckIndicator(const QModelIndex& index, const QPoint& position) const {
    if (!index.isValid() || index.column() != 0) return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.index = index;
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect check =
        style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
    return check.contains(position);
}

void ReportListView::mousePressEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    emit MouseDown(event->button(), event->modifiers(), position);
    const QModelIndex index = indexAt(position);
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        // Only a left click on a row selects: the list keeps its selected row.
        m_swallowRelease = true;
        event->accept();
        return;
    }
    if (OnCheckIndicator(index, position)) {
        m_model->SetChecked(index.row(), !m_model->Checked(index.row()));
        m_swallowRelease = true;
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void ReportListView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_swallowRelease) {
        m_swallowRelease = false;
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void ReportListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click: a check box ticks again, as with two clicks.
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    if (event->button() == Qt::LeftButton && OnCheckIndicator(index, position)) {
        m_model->SetChecked(index.row(), !m_model->Checked(index.row()));
        m_swallowRelease = true;
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        m_swallowRelease = true;
        event->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void ReportListView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) && current.isValid() &&
        event->modifiers() == Qt::NoModifier) {
        m_model->SetChecked(current.row(), !m_model->Checked(current.row()));
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
    const QModelIndex moved = currentIndex();
    if (moved.isValid() && moved.row() != current.row()) {
        if (!selectionModel()->isRowSelected(moved.row(), QModelIndex())) SelectRow(moved.row());
        emit ItemClick(moved.row() + 1);
    }
}

void ReportListView::contextMenuEvent(QContextMenuEvent* event) {
    // The mouse's context menu comes through MouseDown; only the keyboard's arrives here.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QRect row = visualRect(currentIndex());
        emit ContextMenuKey(row.isValid() ? row.center() : QPoint(0, 0));
    }
    event->accept();
}

QItemSelectionModel::SelectionFlags ReportListView::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    if (!index.isValid()) return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags flags = QTreeView::selectionCommand(index, event);
    if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) {
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }
    return flags;
}

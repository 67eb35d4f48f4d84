// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/ReportListView.h"

#include "model/TW_Error.h"
#include "ui/toolkit/ReportListModel.h"
#include "ui/toolkit/ReportRowDelegate.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>

#include <utility>

namespace {

// Every rejected position, sub-item or key raises this same error.
[[noreturn]] void OutOfRange() {
    throw TW_Error(TW_Error::InvalidPropertyValue, QString(),
                   QStringLiteral("Index out of bounds"));
}

}  // namespace

ReportListView::ReportListView(QWidget* parent)
    : QTableView(parent), m_model(new ReportListModel(this)) {
    setModel(m_model);
    setItemDelegate(new ReportRowDelegate(this));
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);  // Tab leaves the list for the next control
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // No row is ever measured; a list's row is lower than a header's least section.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    // The row height comes from the style here, and again after each font or style change.
    FitRowHeight();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);  // a row's text is its spell's name
    setSortingEnabled(false);  // sorting is the ColumnClick handler's to decide
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int logicalIndex) { emit ColumnClick(logicalIndex + 1); });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // Rows are reported counting from 1, like every position this view takes or returns.
        if (index.isValid()) emit ItemClick(index.row() + 1);
    });
}

ReportListView::~ReportListView() = default;

void ReportListView::SetColumns(const QStringList& headers, const QList<int>& widths) {
    m_model->SetHeaders(headers);
    // Only the sections given a width are resized; the rest keep their current width.
    for (int i = 0; i < widths.size(); ++i) horizontalHeader()->resizeSection(i, widths[i]);
}

void ReportListView::Clear() {
    // A pending selection would point into rows that no longer exist.
    m_pendingSelection = 0;
    m_model->ClearRows();
    // Clearing also turns sorting off and hides the sort indicator.
    SetSorted(false);
}

int ReportListView::Add() {
    const int row = m_model->AppendRow();
    // Only the first row added to an empty list is selected; later rows leave the selection alone.
    if (row == 0) {
        if (m_model->IsSuspended()) {
            // While updates are locked the row is not yet published, so selecting it waits for
            // UnlockWindowUpdate. The value 1 stands for the first row.
            m_pendingSelection = 1;
        } else {
            SelectRow(0);
        }
    }
    // The 1-based position: the first row added gives 1.
    return row + 1;
}

void ReportListView::AdoptRows(ListRows&& rows) {
    m_pendingSelection = 0;
    m_model->AdoptRows(std::move(rows));
    // Adopted rows keep the order they came in, so the sorted state is dropped.
    SetSorted(false);
    if (Count() == 0) return;
    // As with Add: a suspended list selects its first row when it is shown.
    if (m_model->IsSuspended()) {
        m_pendingSelection = 1;
    } else {
        SelectRow(0);
    }
}

// Includes unpublished rows, so a position returned by Add is valid before the list is unlocked.
int ReportListView::Count() const { return m_model->Size(); }

int ReportListView::CheckedIndex(int index) const {
    // Maps positions 1 to Count() onto rows 0 to Count() - 1. Zero, a negative number or anything
    // past the end throws.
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
    // Sub-items 1 and 2 are the second and third columns; column 0, the name, is read with Text.
    if (subItem < 1 || subItem >= ReportListModel::Columns) OutOfRange();
    return m_model->Text(CheckedIndex(index), subItem);
}

void ReportListView::SetSubItems(int index, int subItem, const QString& text) {
    if (subItem < 1 || subItem >= ReportListModel::Columns) OutOfRange();
    m_model->SetText(CheckedIndex(index), subItem, text);
}

int ReportListView::SelectedIndex() const {
    // A selection still waiting for publication is reported as if it were already made, so callers
    // get the same answer whether or not the list is locked.
    if (m_pendingSelection > 0) return m_pendingSelection;
    const QModelIndexList rows = selectionModel()->selectedRows();
    // Single selection leaves at most one row; 0 means none is selected.
    return rows.isEmpty() ? 0 : rows.constFirst().row() + 1;
}

void ReportListView::SetSelectedIndex(int index) {
    // Zero clears the selection. Count() itself is allowed because positions count from 1.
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
        // Throws instead of returning 0, so SelectedItemText never reads position 0.
        throw TW_Error(TW_Error::ObjectNotSet, QString(),
                       QStringLiteral("No item is selected in the list"));
    }
    return index;
}

QString ReportListView::SelectedItemText() const { return Text(SelectedItemIndex()); }

void ReportListView::LockWindowUpdate() {
    // Locks nest; only the first one stops painting and suspends the model.
    if (m_lockDepth++ > 0) return;
    setUpdatesEnabled(false);
    m_model->Suspend();
}

void ReportListView::UnlockWindowUpdate() {
    // An unlock with no lock is ignored, and only the last of nested unlocks continues.
    if (m_lockDepth == 0 || --m_lockDepth > 0) return;
    // Resume publishes the waiting rows first, so the pending row can be selected. If it is still
    // not published, it is dropped.
    m_model->Resume();
    if (m_pendingSelection > 0) {
        const int row = m_pendingSelection - 1;
        m_pendingSelection = 0;
        if (row < m_model->rowCount()) SelectRow(row);
    }
    // Painting resumes last, so the list is drawn once with its new rows and its selection.
    setUpdatesEnabled(true);
}

void ReportListView::SetSortKey(int column) {
    // Here the column counts from 0, unlike the 1-based value ColumnClick sends.
    if (column < 0 || column >= ReportListModel::Columns) OutOfRange();
    // The new key takes effect at the next SetSorted(true).
    m_sortKey = column;
}

void ReportListView::SetSorted(bool sorted) {
    m_sorted = sorted;
    if (sorted) {
        // The rows are sorted once, now. Rows added later are not put in order until
        // SetSorted(true) runs again.
        m_model->sort(m_sortKey, m_sortOrder);
        // The current row follows its row through the sort, and scrolling brings it back into view
        // at its new place.
        if (currentIndex().isValid()) scrollTo(currentIndex());
    }
    ShowSortIndicator();
}

void ReportListView::ShowSortIndicator() {
    horizontalHeader()->setSortIndicatorShown(m_sorted);
    if (m_sorted) horizontalHeader()->setSortIndicator(m_sortKey, m_sortOrder);
}

void ReportListView::SelectRow(int row) {
    if (row < 0) {
        // Clearing both the selection and the current index leaves SelectedIndex at 0 and draws no
        // focus frame.
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    const QModelIndex index = m_model->index(row, 0);
    // The row becomes current and selected together, so keyboard moves start from it.
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

bool ReportListView::OnCheckIndicator(const QModelIndex& index, const QPoint& position) const {
    if (!index.isValid() || index.column() != 0) return false;
    // Finds where the style places a check indicator in this cell, so a click can be tested
    // against it.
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
    // Every press is reported, whether on a row or not, before the view reacts to it.
    emit MouseDown(event->button(), event->modifiers(), position);
    const QModelIndex index = indexAt(position);
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        // Only a left click on a row selects: the list keeps its selected row.
        m_swallowRelease = true;
        event->accept();
        return;
    }
    if (OnCheckIndicator(index, position)) {
        // A click on the box toggles the check without changing the selected row.
        m_model->SetChecked(index.row(), !m_model->Checked(index.row()));
        m_swallowRelease = true;
        event->accept();
        return;
    }
    // Any other left click on a row goes to the base view, which selects the row and reports the
    // click through clicked.
    QTableView::mousePressEvent(event);
}

void ReportListView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_swallowRelease) {
        m_swallowRelease = false;
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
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
    // A left double click elsewhere on a row goes to the base view.
    QTableView::mouseDoubleClickEvent(event);
}

void ReportListView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    // Space or Select with no modifier toggles the current row's check; with a modifier held, the
    // key goes to the base view.
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) && current.isValid() &&
        event->modifiers() == Qt::NoModifier) {
        m_model->SetChecked(current.row(), !m_model->Checked(current.row()));
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
    const QModelIndex moved = currentIndex();
    // Only a move to another row is reported, as an ItemClick with the 1-based position.
    if (moved.isValid() && moved.row() != current.row()) {
        // Selects the row if the base view moved the current index without selecting it.
        if (!selectionModel()->isRowSelected(moved.row(), QModelIndex())) SelectRow(moved.row());
        emit ItemClick(moved.row() + 1);
    }
}

void ReportListView::contextMenuEvent(QContextMenuEvent* event) {
    // The mouse's context menu comes through MouseDown; only the keyboard's arrives here.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QRect row = visualRect(currentIndex());
        // The centre of the current row in viewport coordinates, or the corner when no row is
        // current.
        emit ContextMenuKey(row.isValid() ? row.center() : QPoint(0, 0));
    }
    // Accepted in both cases, so the event goes no further.
    event->accept();
}

QItemSelectionModel::SelectionFlags ReportListView::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    // A click on empty space keeps the row that is selected.
    if (!index.isValid()) return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags flags = QTableView::selectionCommand(index, event);
    // Ctrl-clicks and other toggles would leave no row selected, so each becomes a plain selection
    // of the row.
    if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) {
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }
    return flags;
}

QModelIndex ReportListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    const int last = m_model->rowCount() - 1;
    switch (cursorAction) {
        case MoveLeft:
        case MoveRight: {
            QScrollBar* bar = horizontalScrollBar();
            // Left and Right scroll the columns by one step instead of moving the current cell.
            bar->setValue(bar->value() +
                          (cursorAction == MoveLeft ? -bar->singleStep() : bar->singleStep()));
            return current;
        }
        case MoveHome:
            // Home and End jump to the first or last published row, in the name column.
            return last < 0 ? QModelIndex() : m_model->index(0, 0);
        case MoveEnd:
            return last < 0 ? QModelIndex() : m_model->index(last, 0);
        default: {
            // The row moves; the current cell stays in the name column.
            const QModelIndex moved = QTableView::moveCursor(cursorAction, modifiers);
            return moved.isValid() ? m_model->index(moved.row(), 0) : moved;
        }
    }
}

void ReportListView::keyboardSearch(const QString& search) {
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.column() != 0) {
        // The search starts from the current index's column, so a current cell in another column
        // is first moved to column 0 of its row.
        selectionModel()->setCurrentIndex(m_model->index(current.row(), 0),
                                          QItemSelectionModel::NoUpdate);
    }
    QTableView::keyboardSearch(search);
}

void ReportListView::FitRowHeight() {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasCheckIndicator;
    // A sample with a capital letter and a descender gives the height of a line of text beside a
    // check box.
    option.text = QStringLiteral("Xg");
    const QSize cell = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this);
    // The vertical header is fixed, so every row takes this height.
    verticalHeader()->setDefaultSectionSize(cell.height());
}

void ReportListView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    // A new font or style changes the cell's measure, so the row height is fitted again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        FitRowHeight();
    }
}

void ReportListView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    // One focus frame round the current row, as a list draws it, where the
    // cells draw none of their own.
    const QModelIndex current = currentIndex();
    // Drawn only while the list or its viewport has focus.
    if (!current.isValid() || !(hasFocus() || viewport()->hasFocus())) return;
    // Joins the first and last cells, so one frame surrounds the whole row.
    const QRect row =
        visualRect(m_model->index(current.row(), 0))
            .united(visualRect(m_model->index(current.row(), ReportListModel::Columns - 1)));
    // Skips drawing when the row lies outside the area being repainted.
    if (!row.intersects(event->rect())) return;
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.rect = row;
    frame.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
    // Tells the style what the frame is drawn on: the highlight for a selected row and the base
    // colour otherwise.
    frame.backgroundColor = palette().color(
        selectionModel()->isRowSelected(current.row(), QModelIndex()) ? QPalette::Highlight
                                                                      : QPalette::Base);
    QPainter painter(viewport());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}

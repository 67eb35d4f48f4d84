// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/ListView.h"

#include <QTableView>

class ReportListModel;

// A report-style list view with check boxes: the reader's ListView interface
// bound to a Qt view and its model. Positions count from 1.
//
// - The first row added to an empty list becomes the selected row; after that
//   a row stays selected (a click cannot leave the list without one).
// - While redrawing is suspended (LockWindowUpdate), rows are buffered and
//   shown in one batch when it resumes, so 100,000 rows load in one go.
// - Sorting is by a column's texts, compared as text; it is applied when Sorted
//   is set. Clear turns it off: the rows that follow come in file order.
// - A click on a check box ticks or clears it without selecting the row; a
//   right-button press reports MouseDown and leaves the selection alone.
// - It is a table without grid lines or row numbers whose rows all have one
//   height, because a table keeps no record of its own per row: a list of a
//   million short spells costs the model's memory and little more. The keys
//   move from row to row as in a list: Home and End go to the first and last
//   row, Left and Right scroll.
class ReportListView : public QTableView, public ListView {
    Q_OBJECT
public:
    explicit ReportListView(QWidget* parent = nullptr);
    ~ReportListView() override;

    // ColumnHeaders: header texts and widths in pixels.
    void SetColumns(const QStringList& headers, const QList<int>& widths);
    ReportListModel& Model() const { return *m_model; }

    // ListView
    void Clear() override;
    int Add() override;
    int Count() const override;
    void AdoptRows(ListRows&& rows) override;
    bool Checked(int index) const override;
    void SetChecked(int index, bool checked) override;
    QString Text(int index) const override;
    void SetText(int index, const QString& text) override;
    QString SubItems(int index, int subItem) const override;
    void SetSubItems(int index, int subItem, const QString& text) override;
    int SelectedIndex() const override;
    void SetSelectedIndex(int index) override;
    void LockWindowUpdate() override;
    void UnlockWindowUpdate() override;

    // SelectedItem: these fail (TW_Error 91) when no row is selected.
    int SelectedItemIndex() const;
    QString SelectedItemText() const;

    int SortKey() const { return m_sortKey; }
    void SetSortKey(int column);
    Qt::SortOrder SortOrder() const { return m_sortOrder; }
    void SetSortOrder(Qt::SortOrder order) { m_sortOrder = order; }
    bool Sorted() const { return m_sorted; }
    // Setting true sorts the rows now by SortKey and SortOrder.
    void SetSorted(bool sorted);

    // Typing finds a row by its spell's name, whichever column was clicked last.
    void keyboardSearch(const QString& search) override;

signals:
    // Column header position from 1.
    void ColumnClick(int column);
    // The row the user clicked or moved to with the keyboard, from 1.
    void ItemClick(int index);
    // Every button press on the rows, in the view's own coordinates.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& position);
    // The keyboard's context-menu key, at the given point of the view.
    void ContextMenuKey(const QPoint& position);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    int CheckedIndex(int index) const;  // index from 1, range-checked; returns the row from 0
    bool OnCheckIndicator(const QModelIndex& index, const QPoint& position) const;
    void SelectRow(int row);  // from 0; -1 for none
    void ShowSortIndicator();
    // Every row as high as a row of a list in this font and style.
    void FitRowHeight();

    ReportListModel* m_model;
    int m_lockDepth = 0;
    int m_pendingSelection = 0;  // from 1, for a row not yet published
    int m_sortKey = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_sorted = false;
    bool m_swallowRelease = false;
};

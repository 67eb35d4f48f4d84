// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/ReportListModel.h"

#include "ui/toolkit/ShownText.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

ReportListModel::ReportListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ReportListModel::SetHeaders(const QStringList& headers) {
    m_headers = headers;
    // Announces all three columns even if fewer or more headers were given; headerData shows
    // nothing for the missing ones.
    emit headerDataChanged(Qt::Horizontal, 0, Columns - 1);
}

void ReportListModel::ClearRows() {
    beginResetModel();
    m_rows.Clear();
    // After a reset no row is published and no range of changed rows remains.
    m_published = 0;
    m_dirtyFirst = m_dirtyLast = -1;
    endResetModel();
}

void ReportListModel::AdoptRows(ListRows&& rows) {
    beginResetModel();
    m_rows = std::move(rows);
    // The reset gives the views the new count at once, so every adopted row counts as published,
    // even while suspended.
    m_published = Size();
    m_dirtyFirst = m_dirtyLast = -1;
    endResetModel();
}

int ReportListModel::AppendRow() {
    const int row = Size();
    // While suspended, the row is stored but not published; Resume announces it together with the
    // others.
    if (IsSuspended()) {
        m_rows.Append();
        return row;
    }
    Publish();  // earlier rows first, so the views learn of rows in order
    beginInsertRows(QModelIndex(), row, row);
    m_rows.Append();
    // From here on the published count includes this row, so data() answers for it.
    m_published = row + 1;
    endInsertRows();
    return row;
}

void ReportListModel::SetChecked(int row, bool checked) {
    // Setting the state a row already has sends no signal.
    if (m_rows.Checked(row) == checked) return;
    m_rows.SetChecked(row, checked);
    Changed(row, 0, 0, {Qt::CheckStateRole});
}

void ReportListModel::SetText(int row, int column, const QString& text) {
    m_rows.SetText(row, column, text);
    Changed(row, column, column, {Qt::DisplayRole});
}

void ReportListModel::Changed(int row, int firstColumn, int lastColumn, const QList<int>& roles) {
    if (row >= m_published) return;  // the views learn of it when it is published
    if (IsSuspended()) {
        // Changes made while suspended merge into one span of rows. Changes to rows 5 and 40 later
        // send a single dataChanged for rows 5 to 40, across all columns.
        m_dirtyFirst = m_dirtyFirst < 0 ? row : std::min(m_dirtyFirst, row);
        m_dirtyLast = std::max(m_dirtyLast, row);
        return;
    }
    emit dataChanged(index(row, firstColumn), index(row, lastColumn), roles);
}

void ReportListModel::Resume() {
    // An extra Resume is ignored, so the count never falls below zero.
    if (m_suspended == 0) return;
    // Only the outermost Resume publishes; nested Suspend and Resume pairs inside it do not.
    if (--m_suspended == 0) Publish();
}

void ReportListModel::Publish() {
    // Changed rows all lie below m_published, so they are signalled before the new rows are
    // inserted. An empty role list means every role.
    if (m_dirtyFirst >= 0) {
        const int first = m_dirtyFirst;
        const int last = m_dirtyLast;
        m_dirtyFirst = m_dirtyLast = -1;
        emit dataChanged(index(first, 0), index(last, Columns - 1));
    }
    if (Size() > m_published) {
        // The rows are in place already; the views are told of them in one go.
        beginInsertRows(QModelIndex(), m_published, Size() - 1);
        m_published = Size();
        endInsertRows();
    }
}

void ReportListModel::sort(int column, Qt::SortOrder order) {
    // An out-of-range column leaves the rows as they are.
    if (column < 0 || column >= Columns) return;
    // Every row is published first, so each row reordered is one the views already know.
    Publish();
    const int n = Size();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    // Fold the keys once: 100,000 rows take about 1.7 million comparisons.
    std::vector<QString> keys;
    keys.reserve(static_cast<std::size_t>(n));
    // Folding case makes "Apple" and "apple" equal keys, which stable_sort then keeps in their
    // present order. Keys compare by code unit, not by locale.
    for (int row = 0; row < n; ++row) keys.push_back(m_rows.Text(row, column).toCaseFolded());
    std::vector<int> byPosition(static_cast<std::size_t>(n));
    // When sorted, byPosition[to] holds the old position of the row that moves to position to.
    std::iota(byPosition.begin(), byPosition.end(), 0);
    const auto key = [&keys](int i) -> const QString& { return keys[static_cast<std::size_t>(i)]; };
    if (order == Qt::AscendingOrder) {
        std::stable_sort(byPosition.begin(), byPosition.end(),
                         [&](int a, int b) { return key(a) < key(b); });
    } else {
        // Swapping the arguments instead of reversing the result keeps equal rows in their present
        // order in a descending sort too.
        std::stable_sort(byPosition.begin(), byPosition.end(),
                         [&](int a, int b) { return key(b) < key(a); });
    }

    std::vector<int> newPosition(static_cast<std::size_t>(n));
    for (int to = 0; to < n; ++to)
        newPosition[static_cast<std::size_t>(byPosition[static_cast<std::size_t>(to)])] = to;
    m_rows.Reorder(byPosition);

    // Selections and the current row follow their rows.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before) {
        // Each persistent index keeps its column and moves with its row to the row's new position.
        after.append(index(newPosition[static_cast<std::size_t>(i.row())], i.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ReportListModel::rowCount(const QModelIndex& parent) const {
    // Views see only published rows; rows appended while suspended stay hidden until Publish.
    return parent.isValid() ? 0 : m_published;
}

int ReportListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Columns;
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_published) return {};
    const int row = index.row();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            // Only the shown text is shortened; Text() and sorting use the full text.
            return ShownText::Shortened(m_rows.Text(row, index.column()));
        case Qt::CheckStateRole:
            // Only the first column gives a check state, so the other columns show no check box.
            if (index.column() == 0) return m_rows.Checked(row) ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::ToolTipRole:
        case Qt::BackgroundRole: {
            if (!m_marker) return {};
            // The marker is asked on each such call, always with the row's first-column text, so
            // all cells of a row share one mark.
            const std::optional<RowMark> mark = m_marker(m_rows.Text(row, 0));
            if (!mark) return {};
            if (role == Qt::ToolTipRole) return mark->toolTip;
            // The background colours only the first cell, while the tool tip appears on every
            // cell.
            if (index.column() == 0 && mark->background.isValid()) return mark->background;
            return {};
        }
        default:
            return {};
    }
}

void ReportListModel::SetRowMarker(RowMarker marker) {
    m_marker = std::move(marker);
    // With no published rows there is nothing to redraw, and index(0, 0) would be invalid.
    if (m_published > 0) {
        emit dataChanged(index(0, 0), index(m_published - 1, Columns - 1),
                         {Qt::ToolTipRole, Qt::BackgroundRole});
    }
}

bool ReportListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= m_published) return false;
    if (role != Qt::CheckStateRole || index.column() != 0) return false;
    // Only a check state in column 0 is accepted; the texts are never edited through the view.
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ReportListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // Sections beyond the headers given show no title.
    if (section < 0 || section >= m_headers.size()) return {};
    return m_headers[section];
}

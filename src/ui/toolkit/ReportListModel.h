// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/ListRows.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <functional>
#include <optional>

// The rows of a report-style list with a check box in its first column and
// three text columns. Built for long lists: while suspended, rows are
// appended and changed without a signal each, and Resume() publishes them to
// the views in one batch. Positions here count from 0.
class ReportListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int Columns = 3;

    explicit ReportListModel(QObject* parent = nullptr);

    void SetHeaders(const QStringList& headers);

    // All rows, published or not.
    int Size() const { return m_rows.Size(); }
    void ClearRows();
    // Replaces every row with the given set, published at once in one reset;
    // the set is left empty.
    void AdoptRows(ListRows&& rows);
    // Appends an empty, unchecked row; returns its position.
    int AppendRow();
    bool Checked(int row) const { return m_rows.Checked(row); }
    void SetChecked(int row, bool checked);
    QString Text(int row, int column) const { return m_rows.Text(row, column); }
    void SetText(int row, int column, const QString& text);

    void Suspend() { ++m_suspended; }
    void Resume();
    bool IsSuspended() const { return m_suspended > 0; }

    // How a row is marked: its first cell's background, and the tool tip of
    // each of its cells. The texts keep their place.
    struct RowMark {
        QColor background;  // none leaves the cell as it is
        QString toolTip;
    };
    // Chooses each row's mark by its first column's text, none for no mark;
    // asked as cells are drawn. Setting it (or none) redraws every row.
    using RowMarker = std::function<std::optional<RowMark>(const QString& firstText)>;
    void SetRowMarker(RowMarker marker);

    // Orders the rows by a column's texts, compared as text without regard to
    // letter case; rows that compare equal keep their order.
    void sort(int column, Qt::SortOrder order) override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void Changed(int row, int firstColumn, int lastColumn, const QList<int>& roles);
    void Publish();

    ListRows m_rows;
    int m_published = 0;  // rows the views know of
    int m_suspended = 0;
    int m_dirtyFirst = -1;  // published rows changed while suspended
    int m_dirtyLast = -1;
    QStringList m_headers;
    RowMarker m_marker;
};

#pragma once

#include "exchange/RowTextPool.h"

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <vector>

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
    int Size() const { return static_cast<int>(m_rows.size()); }
    void ClearRows();
    // Appends an empty, unchecked row; returns its position.
    int AppendRow();
    bool Checked(int row) const { return m_rows[static_cast<std::size_t>(row)].checked; }
    void SetChecked(int row, bool checked);
    QString Text(int row, int column) const {
        return m_texts.text(m_rows[static_cast<std::size_t>(row)].texts, column);
    }
    void SetText(int row, int column, const QString& text);

    void Suspend() { ++m_suspended; }
    void Resume();
    bool IsSuspended() const { return m_suspended > 0; }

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
    // A long list costs a few numbers a row and its characters in one pool.
    struct Row {
        RowTextPool::Texts texts;
        bool checked = false;
    };

    void changed(int row, int firstColumn, int lastColumn, const QList<int>& roles);
    void publish();

    std::vector<Row> m_rows;
    RowTextPool m_texts;
    int m_published = 0;  // rows the views know of
    int m_suspended = 0;
    int m_dirtyFirst = -1;  // published rows changed while suspended
    int m_dirtyLast = -1;
    QStringList m_headers;
};

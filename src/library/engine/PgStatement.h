// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/engine/DbStatement.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <vector>

class PgConnection;
struct pg_result;

// A statement of the server. Its first run goes as the server's unnamed
// statement, values and all, in one round trip; from its second run (or once
// its columns are asked before it ran) it is prepared under a name of its own.
// The ?N of the library's statements become the server's $M; a value the text
// does not use is not sent. Rows come whole when the statement runs, so
// several statements can be read at once. A named statement outlives its
// session: when the connection was made again, it is prepared again at its
// next use.
class PgStatement : public DbStatement {
public:
    PgStatement(PgConnection& db, const QString& sql);
    ~PgStatement() override;

    void Bind(int position, const QString& value) override;
    void BindInt64(int position, qint64 value) override;
    bool Step() override;
    void Reset() override;
    int ColumnCount() const override;
    QString ColumnName(int column) const override;
    QString ColumnTableName(int column) const override;
    QString ColumnOriginName(int column) const override;
    QString ColumnText(int column) const override;
    qint64 ColumnInt64(int column) const override;
    bool ColumnIsNull(int column) const override;

    // The server's form of a statement: $M for ?N, numbered in order of first
    // use; positions[N] is M, or 0 when ?N does not occur.
    static QByteArray Translate(const QString& sql, std::vector<int>& positions);

private:
    struct Clear {
        void operator()(pg_result* result) const noexcept;
    };
    using Result = std::unique_ptr<pg_result, Clear>;
    // The result columns' description: the run's result, or the statement's.
    const pg_result* Described() const;
    // Prepared under its name in the connection's current session.
    void Ready() const;

    PgConnection& m_db;
    QByteArray m_name;
    std::vector<int> m_positions;
    QByteArray m_text;  // with the server's $M, filled from m_positions
    int m_count = 0;
    mutable quint64 m_session = 0;
    mutable bool m_named = false;  // prepared under m_name in m_session
    int m_runs = 0;
    QList<QByteArray> m_values;  // by $M, null for NULL
    Result m_result;
    mutable Result m_description;
    int m_row = -1;
    bool m_ran = false;
};

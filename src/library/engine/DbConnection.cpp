// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/DbConnection.h"

#include "library/engine/DbStatement.h"

DbConnection::~DbConnection() = default;

// Prepares each distinct SQL text once per connection and keeps it in m_prepared; later calls with
// the same text return that same statement.
DbStatement& DbConnection::Prepared(const QString& sql) {
    auto found = m_prepared.constFind(sql);
    if (found != m_prepared.constEnd()) return **found;
    std::shared_ptr<DbStatement> statement = Prepare(sql);
    m_prepared.insert(sql, statement);
    return *statement;
}

// Wraps the identifier in double quotes and doubles any quote inside, so a"b becomes "a""b".
QString DbConnection::Quote(const QString& identifier) {
    QString quoted = identifier;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

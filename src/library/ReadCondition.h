// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class DbConnection;

// The condition of a read's statement, made of parts that each number their
// values from ?1; the parts' values are bound in the order the parts were added.
class ReadCondition {
public:
    void And(const QString& part, const QStringList& values);
    // The rows whose quoted column may equal one of keys under the library's
    // comparison, by the lookup index where the column has one.
    void AndAnyKey(const DbConnection& db, const QString& column, const QStringList& keys);
    // " where ..." of the parts, or nothing without one.
    QString Sql() const;
    const QStringList& Values() const { return m_values; }

    // The text with each ?N of its values moved on by offset.
    static QString Renumbered(const QString& sql, qsizetype offset);

private:
    QStringList m_parts;
    QStringList m_values;
};

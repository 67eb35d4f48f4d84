// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The values of one libpq call as its paramValues and paramLengths, every value
// sent as text. A null QByteArray is NULL; the list must outlive the call.
class PgValues {
public:
    explicit PgValues(const QList<QByteArray>& values);

    int Count() const { return int(m_pointers.size()); }
    const char* const* Values() const { return m_pointers.data(); }
    const int* Lengths() const { return m_lengths.data(); }

    // A value as the server reads it: a null string is NULL, an empty one a value.
    static QByteArray Text(const QString& value);
    // A server array of text, each value quoted; a null string is NULL.
    static QByteArray TextArray(const QStringList& values);
    static QByteArray Int64Array(const std::vector<qint64>& values);

private:
    std::vector<const char*> m_pointers;
    std::vector<int> m_lengths;
};

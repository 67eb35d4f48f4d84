// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/PgValues.h"

// Each pointer points into a QByteArray of the list. A null array becomes nullptr, which libpq
// sends as NULL.
PgValues::PgValues(const QList<QByteArray>& values) {
    m_pointers.reserve(std::size_t(values.size()));
    m_lengths.reserve(std::size_t(values.size()));
    for (const QByteArray& value : values) {
        m_pointers.push_back(value.isNull() ? nullptr : value.constData());
        m_lengths.push_back(int(value.size()));
    }
}

QByteArray PgValues::Text(const QString& value) {
    if (value.isNull()) return QByteArray();
    QByteArray text = value.toUtf8();
    // toUtf8 of an empty string is null, which would be sent as NULL.
    if (text.isNull()) text = QByteArray("");
    return text;
}

// For example, a, b"c and a null string give {"a","b\"c",NULL}. A string reading NULL is quoted
// and so stays text. An empty list gives {}.
QByteArray PgValues::TextArray(const QStringList& values) {
    QByteArray array = "{";
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0) array += ',';
        const QString& value = values[i];
        if (value.isNull()) {
            array += "NULL";
            continue;
        }
        array += '"';
        for (const char c : value.toUtf8()) {
            if (c == '"' || c == '\\') array += '\\';
            array += c;
        }
        array += '"';
    }
    return array + '}';
}

// For example, 1, -2 and 3 give {1,-2,3}; an empty vector gives {}.
QByteArray PgValues::Int64Array(const std::vector<qint64>& values) {
    QByteArray array = "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) array += ',';
        array += QByteArray::number(values[i]);
    }
    return array + '}';
}

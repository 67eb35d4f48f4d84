// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/PgStatement.h"

#include "library/engine/PgConnection.h"

#include <libpq-fe.h>

void PgStatement::Clear::operator()(pg_result* result) const noexcept { PQclear(result); }

QByteArray PgStatement::Translate(const QString& sql, std::vector<int>& positions) {
    positions.clear();
    QString out;
    out.reserve(sql.size());
    int used = 0;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            out += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            out += c;
            continue;
        }
        if (c != u'?' || i + 1 >= sql.size() || !sql.at(i + 1).isDigit()) {
            out += c;
            continue;
        }
        qsizetype end = i + 1;
        while (end < sql.size() && sql.at(end).isDigit()) ++end;
        const int n = sql.mid(i + 1, end - i - 1).toInt();
        if (n >= int(positions.size())) positions.resize(std::size_t(n) + 1, 0);
        if (positions[std::size_t(n)] == 0) positions[std::size_t(n)] = ++used;
        out += u'$' + QString::number(positions[std::size_t(n)]);
        i = end - 1;
    }
    return out.toUtf8();
}

PgStatement::PgStatement(PgConnection& db, const QString& sql)
    : DbStatement(sql), m_db(db), m_name(db.NextStatementName()) {
    const QByteArray text = Translate(sql, m_positions);
    int count = 0;
    for (const int m : m_positions) count = std::max(count, m);
    m_values.resize(count);
    const Result prepared(
        PQprepare(db.Handle(), m_name.constData(), text.constData(), count, nullptr));
    db.Check(prepared.get());
}

PgStatement::~PgStatement() {
    if (m_db.Closing() || PQstatus(m_db.Handle()) != CONNECTION_OK) return;
    // A session that runs for hours would otherwise pile up statements.
    const Result closed(PQexec(m_db.Handle(), ("DEALLOCATE " + m_name).constData()));
}

void PgStatement::Bind(int position, const QString& value) {
    if (position < 0 || std::size_t(position) >= m_positions.size()) return;
    const int m = m_positions[std::size_t(position)];
    if (m == 0) return;
    // The server's text cannot hold it, and a text value would end there
    // without a word: refused instead of cut short.
    if (value.contains(QChar(0))) {
        throw DbError(DbError::Constraint,
                      QStringLiteral("a library on a server cannot store the character U+0000 "
                                     "(NUL) that \"%1\" holds")
                          .arg(value.left(value.indexOf(QChar(0))).left(60)));
    }
    m_values[m - 1] = value.isNull() ? QByteArray() : value.toUtf8();
    // An empty text is a value, not NULL.
    if (!value.isNull() && m_values[m - 1].isNull()) m_values[m - 1] = QByteArray("");
}

void PgStatement::BindInt64(int position, qint64 value) { Bind(position, QString::number(value)); }

bool PgStatement::Step() {
    if (!m_ran) {
        std::vector<const char*> pointers;
        std::vector<int> lengths;
        for (const QByteArray& value : m_values) {
            pointers.push_back(value.isNull() ? nullptr : value.constData());
            lengths.push_back(int(value.size()));
        }
        Result result(PQexecPrepared(m_db.Handle(), m_name.constData(), int(m_values.size()),
                                     pointers.data(), lengths.data(), nullptr, 0));
        m_ran = true;
        try {
            m_db.Check(result.get());
        } catch (...) {
            Reset();
            throw;
        }
        m_result = std::move(result);
        m_row = -1;
    }
    if (!m_result) return false;
    ++m_row;
    return m_row < PQntuples(m_result.get());
}

void PgStatement::Reset() {
    m_result.reset();
    m_row = -1;
    m_ran = false;
    for (QByteArray& value : m_values) value = QByteArray();
}

const pg_result* PgStatement::Described() const {
    if (m_result) return m_result.get();
    if (!m_description) {
        Result description(PQdescribePrepared(m_db.Handle(), m_name.constData()));
        m_db.Check(description.get());
        m_description = std::move(description);
    }
    return m_description.get();
}

int PgStatement::ColumnCount() const { return PQnfields(Described()); }

QString PgStatement::ColumnName(int column) const {
    return QString::fromUtf8(PQfname(Described(), column));
}

QString PgStatement::ColumnTableName(int column) const {
    return m_db.TableName(PQftable(Described(), column));
}

QString PgStatement::ColumnOriginName(int column) const {
    return m_db.ColumnName(PQftable(Described(), column), PQftablecol(Described(), column));
}

QString PgStatement::ColumnText(int column) const {
    if (!m_result || PQgetisnull(m_result.get(), m_row, column)) return QString();
    return QString::fromUtf8(PQgetvalue(m_result.get(), m_row, column),
                             PQgetlength(m_result.get(), m_row, column));
}

qint64 PgStatement::ColumnInt64(int column) const {
    if (!m_result) return 0;
    return QByteArray(PQgetvalue(m_result.get(), m_row, column)).toLongLong();
}

bool PgStatement::ColumnIsNull(int column) const {
    return !m_result || PQgetisnull(m_result.get(), m_row, column);
}

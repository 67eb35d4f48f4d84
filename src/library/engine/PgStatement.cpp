// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/PgStatement.h"

#include "library/engine/PgConnection.h"
#include "library/engine/PgValues.h"

#include <libpq-fe.h>

// Deleter for Result: hands the libpq result to PQclear, so m_result and m_description free theirs
// when reset or destroyed.
void PgStatement::Clear::operator()(pg_result* result) const noexcept { PQclear(result); }

// Copies the text character by character, rewriting only an unquoted ?N. For example, "SELECT ?2,
// ?1, ?2" becomes "SELECT $1, $2, $1" with positions [0, 2, 1], because ?2 was met first and took
// $1.
QByteArray PgStatement::Translate(const QString& sql, std::vector<int>& positions) {
    positions.clear();
    QString out;
    out.reserve(sql.size());
    int used = 0;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        // Inside a quoted run, every character passes through unchanged, and only the same quote
        // character ends it. A doubled '' closes the run and opens it again, so the text within
        // stays untouched.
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
        // A lone ?, or a ? at the end or before a non-digit, is kept as written.
        if (c != u'?' || i + 1 >= sql.size() || !sql.at(i + 1).isDigit()) {
            out += c;
            continue;
        }
        qsizetype end = i + 1;
        while (end < sql.size() && sql.at(end).isDigit()) ++end;
        // All the digits are read, so ?12 is parameter 12 and not ?1 followed by "2".
        const int n = sql.mid(i + 1, end - i - 1).toInt();
        // Grown slots are 0, which marks a ?N the text does not use.
        if (n >= int(positions.size())) positions.resize(std::size_t(n) + 1, 0);
        if (positions[std::size_t(n)] == 0) positions[std::size_t(n)] = ++used;
        out += u'$' + QString::number(positions[std::size_t(n)]);
        // The loop's ++i then lands on the first character after the digits.
        i = end - 1;
    }
    return out.toUtf8();
}

PgStatement::PgStatement(PgConnection& db, const QString& sql)
    : DbStatement(sql),
      m_db(db),
      m_name(db.NextStatementName()),
      m_text(Translate(sql, m_positions)) {
    // m_count is the highest $M, which is the number of distinct ?N in the text; m_values is
    // indexed by M - 1.
    for (const int m : m_positions) m_count = std::max(m_count, m);
    m_values.resize(m_count);
}

PgStatement::~PgStatement() {
    // A session that runs for hours would otherwise pile up statements; one
    // made since has none of them.
    if (m_named && m_session == m_db.Session()) m_db.Deallocate(m_name);
}

// Prepares only when it is not yet prepared in the connection's current session. A session number
// that has changed since m_session was stored means the connection was made again, so the
// statement is prepared anew.
void PgStatement::Ready() const {
    m_db.Ready();
    if (m_named && m_session == m_db.Session()) return;
    m_db.PrepareNamed(m_name, m_text, m_count);
    m_named = true;
    m_session = m_db.Session();
}

void PgStatement::Bind(int position, const QString& value) {
    // A position beyond the text's numbers, or one whose ?N does not occur, is dropped without
    // error. m_values then holds only the $M the server expects.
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
    // M counts from 1.
    m_values[m - 1] = PgValues::Text(value);
}

// An integer is sent as its decimal text, like every other value.
void PgStatement::BindInt64(int position, qint64 value) { Bind(position, QString::number(value)); }

// The first Step after a Reset runs the statement and fetches every row at once. Later calls only
// advance m_row, from -1 to 0 for the first row. Step returns false past the last row.
bool PgStatement::Step() {
    if (!m_ran) {
        m_ran = true;
        try {
            // Most statements run once: sent with their values as the
            // server's unnamed statement, one round trip with no prepare and
            // no deallocate. One that runs again is prepared under its name,
            // which saves the server planning it every time.
            if (m_named || m_runs > 0) {
                Ready();
                m_result.reset(m_db.RunPrepared(m_name, m_values).release());
            } else {
                m_result.reset(m_db.Run(m_text, m_values).release());
            }
            // Counts only runs that succeeded, so the second successful run takes the prepared
            // path.
            ++m_runs;
        } catch (...) {
            // Clears the bound values and m_ran, so the caller binds again and the next Step runs
            // anew.
            Reset();
            throw;
        }
        m_row = -1;
    }
    if (!m_result) return false;
    ++m_row;
    return m_row < PQntuples(m_result.get());
}

// Values return to null, so a position left unbound at the next run is sent as NULL. The
// preparation and m_runs are kept.
void PgStatement::Reset() {
    m_result.reset();
    m_row = -1;
    m_ran = false;
    for (QByteArray& value : m_values) value = QByteArray();
}

// With no run's result yet, the statement is prepared and described once, and that description is
// kept in m_description.
const pg_result* PgStatement::Described() const {
    if (m_result) return m_result.get();
    if (!m_description) {
        Ready();
        m_description.reset(m_db.DescribePrepared(m_name).release());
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
    // Both a NULL and the absence of any result give a null QString. The length is passed
    // explicitly rather than reading up to a terminator.
    if (!m_result || PQgetisnull(m_result.get(), m_row, column)) return QString();
    return QString::fromUtf8(PQgetvalue(m_result.get(), m_row, column),
                             PQgetlength(m_result.get(), m_row, column));
}

qint64 PgStatement::ColumnInt64(int column) const {
    if (!m_result) return 0;
    // The value's text is parsed as a number; anything unparsable gives 0.
    return QByteArray(PQgetvalue(m_result.get(), m_row, column)).toLongLong();
}

bool PgStatement::ColumnIsNull(int column) const {
    return !m_result || PQgetisnull(m_result.get(), m_row, column);
}

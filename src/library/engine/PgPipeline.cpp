// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/PgPipeline.h"

#include "library/engine/DbConnection.h"
#include "library/engine/DbError.h"
#include "library/engine/LibrarySchema.h"
#include "library/engine/LookupIndex.h"
#include "library/engine/PgValues.h"

#include <QCryptographicHash>

#include <libpq-fe.h>

#include <optional>
#include <set>

namespace {

// Every Send names the same savepoint, so a Send that already holds it (m_savepointOpen) must not
// take it again; Undo rolls back to this name and then releases it with ReleaseSql.
const QByteArray SavepointSql = "SAVEPOINT tw_batch";
const QByteArray ReleaseSql = "RELEASE SAVEPOINT tw_batch";

// The identifier quoted by DbConnection::Quote, in UTF-8 so it can be spliced into the statements'
// bytes.
QByteArray Quoted(const QString& identifier) { return DbConnection::Quote(identifier).toUtf8(); }

// "$first::type[], $first+1::type[], ..." for count arrays.
QByteArray ArrayParameters(int first, int count, const char* type) {
    QByteArray list;
    for (int i = 0; i < count; ++i) {
        if (i > 0) list += ", ";
        // For example, first 2, count 3 and "text" give "$2::text[], $3::text[], $4::text[]".
        list += '$' + QByteArray::number(first + i) + "::" + type + "[]";
    }
    return list;
}

// Column c of every row, as a server array.
QByteArray ColumnArray(const std::vector<QStringList>& rows, int c) {
    QStringList values;
    values.reserve(qsizetype(rows.size()));
    // QStringList::value gives a default-constructed QString for a row with fewer than c+1 values
    // instead of failing.
    for (const QStringList& row : rows) values.append(row.value(c));
    return PgValues::TextArray(values);
}

}  // namespace

PgPipeline::PgPipeline(PgConnection& db) : m_db(db) {}

QByteArray PgPipeline::TableInSql(const QString& table) const {
    return LibrarySchema::Qualified(m_db, table).toUtf8();
}

QByteArray PgPipeline::CandidateSelect(const QByteArray& what, const QString& table,
                                       const QString& keyColumn, const QStringList& keys,
                                       QList<QByteArray>& values) const {
    // Each key's range of index entries (LookupIndex::Values), each range once;
    // a range of one entry (a key of ASCII alone) is looked up as that entry.
    std::set<QString> entries;
    std::set<std::pair<QString, QString>> ranges;
    // Only the second and third strings of LookupIndex::Values are read here, as a range's low and
    // high ends.
    for (const QString& key : keys) {
        const QStringList range = LookupIndex::Values(key);
        // The sets drop duplicates, so two keys with the same entry or range add one array
        // element, and the arrays come out sorted.
        if (range[1] == range[2])
            entries.insert(range[1]);
        else
            ranges.insert({range[1], range[2]});
    }
    QStringList low;
    QStringList high;
    for (const auto& [from, to] : ranges) {
        low.append(from);
        high.append(to);
    }
    // The parameter numbers continue after those already in values: with two values already there,
    // the arrays become $3, $4 and $5.
    const QByteArray first = QByteArray::number(values.size() + 1);
    const QByteArray second = QByteArray::number(values.size() + 2);
    const QByteArray third = QByteArray::number(values.size() + 3);
    values.append(PgValues::TextArray(QStringList(entries.begin(), entries.end())));
    values.append(PgValues::TextArray(low));
    values.append(PgValues::TextArray(high));
    // The alias t is the one the caller's what refers to (t.rowid, t.*).
    const QByteArray from = " FROM " + TableInSql(table) + " t WHERE ";
    // The entries as one join the planner may hash or run through the index.
    // A range holds only texts with a character outside ASCII, an entry none,
    // so no row agrees with both; for each range the index's own scan (OFFSET
    // 0 keeps the planner from turning it into a join that compares every row
    // with every range), and a row that agrees with several comes once.
    return "SELECT " + what + from + "lower(t." + Quoted(keyColumn) +
           " Collate \"C\") IN (SELECT lower(e Collate \"C\") FROM unnest($" + first +
           "::text[]) AS e) UNION ALL SELECT " + what + from +
           "t.rowid IN (SELECT c.rowid FROM unnest($" + second + "::text[], $" + third +
           "::text[]) AS k(low, high) CROSS JOIN LATERAL (SELECT u.rowid FROM " +
           TableInSql(table) + " u WHERE lower(u." + Quoted(keyColumn) +
           " Collate \"C\") Between lower(k.low Collate \"C\") And lower(k.high Collate \"C\") "
           "OFFSET 0) AS c)";
}

void PgPipeline::StartReads() {
    // m_sent is set only by a Send that had statements, so only the first Queue after such a Send
    // clears. Later queues of the same batch keep adding handles, while handles from before the
    // clear no longer index anything.
    if (m_sent) {  // the rows of an earlier Send were read
        m_candidates.clear();
        m_candidateColumns.clear();
        m_digests.clear();
    }
    m_sent = false;
}

int PgPipeline::QueueCandidates(const QString& table, const QString& keyColumn,
                                const QStringList& keys, bool keyOnly) {
    // t.* repeats rowid after the first column; Send leaves out every column named rowid when it
    // reads the rows.
    const QByteArray what = keyOnly ? "t.rowid, t." + Quoted(keyColumn) : "t.rowid, t.*";
    Query query;
    // ORDER BY 1 sorts the rows of both UNION ALL branches together by rowid.
    query.sql = CandidateSelect(what, table, keyColumn, keys, query.values) + " ORDER BY 1";
    StartReads();
    // The handle is an index into m_candidates and m_candidateColumns, which grow together here so
    // that they stay aligned.
    const int handle = int(m_candidates.size());
    query.candidates = handle;
    m_candidates.emplace_back();
    m_candidateColumns.emplace_back();
    m_queued.push_back(std::move(query));
    return handle;
}

int PgPipeline::QueueDigests(const QString& table, const QString& keyColumn,
                             const QStringList& keys, const QStringList& columns) {
    // Each value as its length in characters, a colon and the value, or a dash
    // for NULL, and a comma after each: no two rows read the same. The text is
    // hashed in UTF-8 whatever the server's encoding, as RowDigest hashes it.
    QByteArray row;
    for (const QString& column : columns) {
        const QByteArray value = "t." + Quoted(column) + "::text";
        if (!row.isEmpty()) row += " || ";
        // For example, "ab" gives "2:ab," and NULL gives "-,": char_length of NULL is NULL, which
        // makes the whole concatenation NULL, so coalesce puts the dash in its place before the
        // comma.
        row += "coalesce(char_length(" + value + ")::text || ':' || " + value + ", '-') || ','";
    }
    Query query;
    // The columns are rowid, key and digest, which Send reads as fields 0, 1 and 2. Without ORDER
    // BY, the digests come in the server's order.
    query.sql = CandidateSelect("t.rowid, t." + Quoted(keyColumn) + ", encode(sha256(convert_to(" +
                                    row + ", 'UTF8')), 'base64')",
                                table, keyColumn, keys, query.values);
    StartReads();
    const int handle = int(m_digests.size());
    query.digests = handle;
    m_digests.emplace_back();
    m_queued.push_back(std::move(query));
    return handle;
}

const std::vector<DbPipeline::Digest>& PgPipeline::Digests(int handle) const {
    // at() throws std::out_of_range for a handle cleared by StartReads.
    return m_digests.at(std::size_t(handle));
}

QByteArray PgPipeline::RowDigest(const QStringList& row) const {
    QByteArray text;
    for (const QString& value : row) {
        // A null QString stands for NULL, matching the server's "-,". An empty but non-null value
        // gives "0:,", so the two never read the same.
        if (value.isNull()) {
            text += "-,";
            continue;
        }
        const QByteArray utf8 = value.toUtf8();
        // The characters as the server counts them: every byte that does not
        // continue a sequence starts one.
        qsizetype count = 0;
        // For example, "é" is the bytes 0xC3 0xA9; 0xA9 & 0xC0 is 0x80, so it counts as one
        // character, as char_length does.
        for (const char byte : utf8) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
        text += QByteArray::number(count) + ':' + utf8 + ',';
    }
    // It is base64 like the server's encode(..., 'base64'). A 32-byte hash is 44 characters, too
    // short for a line break, so the two digests compare as plain bytes.
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toBase64();
}

const std::vector<DbPipeline::Row>& PgPipeline::Candidates(int handle) const {
    return m_candidates.at(std::size_t(handle));
}

const QStringList& PgPipeline::CandidateColumns(int handle) const {
    return m_candidateColumns.at(std::size_t(handle));
}

void PgPipeline::QueueInsert(const QString& table, const QStringList& columns,
                             const std::vector<QStringList>& rows) {
    // No rows, no statement, so an empty batch costs nothing in the Send.
    if (rows.empty()) return;
    Query query;
    if (columns.isEmpty()) {
        // With no columns, each row takes only its defaults: generate_series yields rows.size()
        // rows of no columns, which PostgreSQL's SELECT allows.
        query.sql = "INSERT INTO " + TableInSql(table) +
                    " SELECT FROM generate_series(1, $1::bigint)";  // default values only
        query.values = {QByteArray::number(qint64(rows.size()))};
        m_queued.push_back(std::move(query));
        return;
    }
    QByteArray names;
    QByteArray values;
    QByteArray aliases;
    for (int c = 0; c < columns.size(); ++c) {
        if (c > 0) {
            names += ", ";
            values += ", ";
            aliases += ", ";
        }
        names += Quoted(columns[c]);
        values += "r.v" + QByteArray::number(c);
        aliases += "v" + QByteArray::number(c);
        // Each column is one text array, and column c is parameter $c+1, matching
        // ArrayParameters(1, ...). The server casts the text to each column's type as it inserts.
        query.values.append(ColumnArray(rows, c));
    }
    // Ordered, so that the rows take their numbers in the order given.
    query.sql = "INSERT INTO " + TableInSql(table) + " (" + names + ") SELECT " + values +
                " FROM unnest(" + ArrayParameters(1, int(columns.size()), "text") +
                ") WITH ORDINALITY AS r(" + aliases + ", o) ORDER BY r.o";
    m_queued.push_back(std::move(query));
}

void PgPipeline::QueueUpdate(const QString& table, const QStringList& columns,
                             const std::vector<qint64>& rowids,
                             const std::vector<QStringList>& rows) {
    // $1 is the rowids, and the columns' arrays start at $2; unnest pairs the rowids and the rows
    // by position.
    if (rowids.empty() || columns.isEmpty()) return;
    Query query;
    QByteArray sets;
    QByteArray aliases = "id";
    query.values.append(PgValues::Int64Array(rowids));
    for (int c = 0; c < columns.size(); ++c) {
        if (c > 0) sets += ", ";
        sets += Quoted(columns[c]) + " = r.v" + QByteArray::number(c);
        aliases += ", v" + QByteArray::number(c);
        query.values.append(ColumnArray(rows, c));
    }
    query.sql = "UPDATE " + TableInSql(table) + " AS t SET " + sets +
                " FROM unnest($1::bigint[], " + ArrayParameters(2, int(columns.size()), "text") +
                ") AS r(" + aliases + ") WHERE t.rowid = r.id";
    m_queued.push_back(std::move(query));
}

void PgPipeline::QueueDelete(const QString& table, const std::vector<qint64>& rowids) {
    if (rowids.empty()) return;
    Query query;
    query.sql = "DELETE FROM " + TableInSql(table) + " WHERE rowid = ANY($1::bigint[])";
    query.values = {PgValues::Int64Array(rowids)};
    m_queued.push_back(std::move(query));
}

PgConnection::Result PgPipeline::AwaitResult() {
    // Under the connection's deadline, sending what libpq still holds meanwhile.
    return m_db.AwaitResult();
}

void PgPipeline::Send(bool underSavepoint, bool release) {
    // A moved-from vector is valid but unspecified, so clear makes it certainly empty for the next
    // queues.
    std::vector<Query> queries = std::move(m_queued);
    m_queued.clear();
    // Going first puts every statement of this Send inside the savepoint; it is taken only when
    // none is open from an earlier Send.
    const bool takeSavepoint = underSavepoint && !m_savepointOpen;
    if (takeSavepoint) {
        Query savepoint;
        savepoint.sql = SavepointSql;
        savepoint.savepoint = true;
        queries.insert(queries.begin(), std::move(savepoint));
    }
    // The release goes last. With no savepoint open or taken, there is nothing to release.
    if (release && (m_savepointOpen || takeSavepoint)) {
        Query releaseQuery;
        releaseQuery.sql = ReleaseSql;
        queries.push_back(std::move(releaseQuery));
    }
    // An empty Send leaves m_sent alone, so the reads of an earlier Send stay available.
    if (queries.empty()) return;
    m_sent = true;

    pg_conn* conn = m_db.Handle();
    // A failure to enter pipeline mode goes to m_db.Raise before any statement is sent.
    if (PQenterPipelineMode(conn) != 1) m_db.Raise(nullptr);
    std::optional<DbError> failure;
    bool sent = true;
    for (const Query& query : queries) {
        // Types are left to the server (nullptr), which takes them from the casts in the SQL; the
        // values and results are text (format 0).
        const PgValues values(query.values);
        if (PQsendQueryParams(conn, query.sql.constData(), values.Count(), nullptr, values.Values(),
                              values.Lengths(), nullptr, 0) != 1) {
            sent = false;
            break;
        }
    }
    // The sync closes the batch; the server answers every statement before answering it.
    if (sent && PQpipelineSync(conn) != 1) sent = false;
    // What libpq still holds of it is sent while the answers are awaited.
    if (!sent) {
        // The error is taken before PQexitPipelineMode, so that it reports the failed send.
        const DbError unsent = m_db.Failure(nullptr);
        PQexitPipelineMode(conn);
        throw unsent;
    }

    // One result and then a null for each statement, then the sync's. After a
    // failure the statements that follow report that they did not run.
    for (const Query& query : queries) {
        // Each statement gives one result and then a null; the inner loop at the end eats up to
        // that null.
        PgConnection::Result result = AwaitResult();
        // With no result or a broken connection, no later result can come, so reading stops.
        if (!result || PQstatus(conn) != CONNECTION_OK) {
            if (!failure) failure = m_db.Failure(result.get());
            break;
        }
        const ExecStatusType status = PQresultStatus(result.get());
        // Column 0 is the t.rowid of the select, so the user's columns start at 1.
        if (status == PGRES_TUPLES_OK && query.candidates >= 0) {
            std::vector<Row>& rows = m_candidates[std::size_t(query.candidates)];
            // The table's own rowid column, which * repeats, is not the user's.
            std::vector<int> kept;
            QStringList& names = m_candidateColumns[std::size_t(query.candidates)];
            for (int c = 1; c < PQnfields(result.get()); ++c) {
                const QString name = QString::fromUtf8(PQfname(result.get(), c));
                // This skips the rowid that t.* repeats; with keyOnly, only the key column
                // remains.
                if (name == u"rowid") continue;
                kept.push_back(c);
                names.append(name);
            }
            rows.reserve(std::size_t(PQntuples(result.get())));
            for (int r = 0; r < PQntuples(result.get()); ++r) {
                Row row;
                // The values are text, so the rowid is parsed from its digits.
                row.rowid = QByteArray(PQgetvalue(result.get(), r, 0)).toLongLong();
                row.values.reserve(qsizetype(kept.size()));
                for (const int c : kept) {
                    row.values.append(PQgetisnull(result.get(), r, c)
                                          ? QString()
                                          : QString::fromUtf8(PQgetvalue(result.get(), r, c),
                                                              PQgetlength(result.get(), r, c)));
                }
                rows.push_back(std::move(row));
            }
        } else if (status == PGRES_TUPLES_OK && query.digests >= 0) {
            std::vector<Digest>& digests = m_digests[std::size_t(query.digests)];
            digests.reserve(std::size_t(PQntuples(result.get())));
            for (int r = 0; r < PQntuples(result.get()); ++r) {
                Digest digest;
                digest.rowid = QByteArray(PQgetvalue(result.get(), r, 0)).toLongLong();
                digest.key = QString::fromUtf8(PQgetvalue(result.get(), r, 1),
                                               PQgetlength(result.get(), r, 1));
                digest.digest =
                    QByteArray(PQgetvalue(result.get(), r, 2), PQgetlength(result.get(), r, 2));
                digests.push_back(std::move(digest));
            }
        } else if (status == PGRES_FATAL_ERROR && !failure) {
            failure = m_db.Failure(result.get());
        } else if (status == PGRES_COMMAND_OK && query.savepoint) {
            m_savepointOpen = true;
        }
        // Drains this statement's results up to its null, so that the next AwaitResult is the next
        // statement's.
        while (AwaitResult()) {
        }
    }
    // Only a live connection still has the sync's answer to read and a pipeline to leave.
    if (PQstatus(conn) == CONNECTION_OK) {
        for (PgConnection::Result sync = AwaitResult(); sync; sync = AwaitResult()) {
            if (PQresultStatus(sync.get()) == PGRES_PIPELINE_SYNC) break;
        }
        PQexitPipelineMode(conn);
    }
    // After a failure the RELEASE did not run, and m_savepointOpen stays set, so Undo can still
    // roll back.
    if (failure) throw *failure;
    if (release) m_savepointOpen = false;
}

bool PgPipeline::Undo() {
    // Nothing to undo without an open savepoint.
    if (!m_savepointOpen) return false;
    m_savepointOpen = false;
    // The flag is cleared first. ROLLBACK TO keeps the savepoint, and the release drops it, so the
    // next Send takes a fresh one.
    m_db.Exec(QStringLiteral("ROLLBACK TO SAVEPOINT tw_batch"));
    m_db.Exec(QString::fromLatin1(ReleaseSql));
    return true;
}

// Drops the queued statements and the savepoint mark without sending anything to the server.
void PgPipeline::Forget() {
    m_queued.clear();
    m_savepointOpen = false;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ReadCondition.h"

#include "library/engine/DbConnection.h"
#include "library/engine/LookupIndex.h"

#include <QRegularExpression>

// Copies the text between matches as it is and replaces each ?N with ?(N+offset). For example, "a
// = ?1 Or b = ?2" with offset 3 becomes "a = ?4 Or b = ?5". An offset of 0 gives the same text. A
// "?" with no digits after it is not matched and stays as it is.
QString ReadCondition::Renumbered(const QString& sql, qsizetype offset) {
    static const QRegularExpression position(QStringLiteral("\\?(\\d+)"));
    QString result;
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = position.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(sql).mid(done, match.capturedStart() - done);
        result += u'?' + QString::number(match.captured(1).toLongLong() + offset);
        done = match.capturedEnd();
    }
    result += QStringView(sql).mid(done);
    return result;
}

void ReadCondition::And(const QString& part, const QStringList& values) {
    // Each part numbers its values from ?1, so it is shifted past the values already held. The
    // parentheses keep an Or inside the part from binding across the " And " join.
    m_parts.append(u'(' + Renumbered(part, m_values.size()) + u')');
    m_values += values;
}

void ReadCondition::AndAnyKey(const DbConnection& db, const QString& column,
                              const QStringList& keys) {
    QStringList any;
    QStringList values;
    for (const QString& key : keys) {
        // Each key's candidate text is shifted by the values of the earlier keys; And then shifts
        // the whole joined text once more. For example, with two values a key, the second key's ?1
        // and ?2 become ?3 and ?4.
        any.append(Renumbered(db.CaseBlindCandidates(column), values.size()));
        values += LookupIndex::Values(key);
    }
    And(any.join(QStringLiteral(" Or ")), values);
}

QString ReadCondition::Sql() const {
    return m_parts.isEmpty() ? QString()
                             : QStringLiteral(" where ") + m_parts.join(QStringLiteral(" And "));
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/PgErrorText.h"

#include <libpq-fe.h>

#include <QStringList>

// Trims first so that an indented line still matches, then takes off each prefix in turn, its two
// spaces included, and trims again: "ERROR:  out of memory" becomes "out of memory". Other labels,
// such as DETAIL, stay.
QString PgErrorText::WithoutSeverity(QString line) {
    line = line.trimmed();
    for (const char* prefix : {"FATAL:  ", "ERROR:  "}) {
        if (line.startsWith(QLatin1String(prefix))) line.remove(0, int(qstrlen(prefix)));
    }
    return line.trimmed();
}

// Splits on newlines and drops empty parts and lines left empty once the severity is gone. Each
// line is ended as a sentence, and simplified then folds the double spaces libpq puts after
// labels: "ERROR:  x\nDETAIL:  y" gives "x. DETAIL: y."
QString PgErrorText::OneLine(const char* text) {
    QStringList sentences;
    for (const QString& part : QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts)) {
        QString line = WithoutSeverity(part);
        if (line.isEmpty()) continue;
        if (!line.endsWith(u'.') && !line.endsWith(u'?') && !line.endsWith(u'!')) line += u'.';
        sentences.append(line);
    }
    return sentences.join(u' ').simplified();
}

// Trims before taking the first line, so a message starting with a newline does not give an empty
// one.
QString PgErrorText::FirstLine(const char* text) {
    return WithoutSeverity(QString::fromUtf8(text).trimmed().section(u'\n', 0, 0));
}

// 55P03, a lock wait that ran out, counts as Busy beside serialization failures and deadlocks.
// 57014, a cancelled statement, falls through to Failed, because only 57P codes count as IoError.
int PgErrorText::CodeOf(const QByteArray& state) {
    if (state == "40001" || state == "40P01" || state == "55P03") return DbError::Busy;
    if (state.startsWith("23")) return DbError::Constraint;
    if (state == "42501" || state.startsWith("28")) return DbError::Denied;
    if (state == "53100") return DbError::Full;
    if (state.startsWith("08") || state.startsWith("57P")) return DbError::IoError;
    if (state == "XX001" || state == "XX002") return DbError::Corrupt;
    return DbError::Failed;
}

// Only serialization failure and deadlock: 55P03 is Busy by CodeOf, yet it is not retried.
bool PgErrorText::Retryable(const QByteArray& state) {
    return state == "40001" || state == "40P01";
}

bool PgErrorText::EndsWork(const QByteArray& state) {
    // A value a statement was given (classes 22 and 23), or one past a limit
    // of the server's (54, an index entry too long, say), belongs to one step.
    const bool data = state.startsWith("22") || state.startsWith("23") || state.startsWith("54");
    // So 23505 gives false, as one step's data; 55P03 gives true; 40001 gives false because
    // Retryable takes it.
    return !data && !Retryable(state);
}

QString PgErrorText::Primary(const pg_result* result) {
    QString message = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
    if (message.isEmpty()) message = OneLine(PQresultErrorMessage(result));
    return message;
}

// Either phrase makes the failure the login's (Denied), anything else CannotOpen; only a missing
// password earns the advice, appended after the problem.
DbError PgErrorText::ConnectFailure(const QString& where, const char* message) {
    const QString problem = OneLine(message);
    const bool refused = problem.contains(QLatin1String("password authentication failed")) ||
                         problem.contains(QLatin1String("no password supplied"));
    QString advice;
    if (problem.contains(QLatin1String("no password supplied"))) {
        advice = QStringLiteral(
            " Give the password in ~/.pgpass, in PGPASSWORD or through "
            "a PGSERVICE entry.");
    }
    return DbError(refused ? DbError::Denied : DbError::CannotOpen,
                   QStringLiteral("Cannot connect to the spell library at %1: %2%3")
                       .arg(where, problem, advice));
}

QString PgErrorText::Lost(const QString& where, const char* message) {
    return QStringLiteral("The connection to the spell library at %1 was lost (%2).")
        .arg(where, FirstLine(message));
}

QString PgErrorText::Unreachable(const QString& where, const char* message) {
    return QStringLiteral(
               "The spell library at %1 cannot be reached: the connection to it was lost, and "
               "connecting again failed (%2). Nothing was changed.")
        .arg(where, OneLine(message));
}

QString PgErrorText::Unanswered(const QString& where, int waited, bool writing) {
    QString message = QStringLiteral(
                          "The spell library at %1 did not answer for %2 seconds, so the program "
                          "stopped waiting: the server or the network to it may be stuck.")
                          .arg(where, QString::number(waited));
    // A writer's message leaves this sentence out: whether its work was kept is the caller's to
    // say.
    if (!writing) message += QStringLiteral(" Nothing was changed.");
    return message;
}

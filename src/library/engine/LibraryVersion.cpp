// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/LibraryVersion.h"

#include "library/engine/DbError.h"
#include "library/engine/DbStatement.h"
#include "library/engine/DbTransaction.h"
#include "library/engine/LibrarySchema.h"
#include "library/engine/LookupIndex.h"
#include "library/engine/PgConnection.h"
#include "library/engine/ServerRights.h"
#include "model/TW_Error.h"
#include "model/WorkReport.h"

#include <QRegularExpression>

namespace {

const QString CommentPrefix = QStringLiteral("TW Viewer spell library, version ");

// The table whose comment holds the version on a server.
QString VersionTable(const DbConnection& db) {
    return LibrarySchema::Of(LibrarySchema::SchoolNames).Quoted(db);
}

// The engines keep the number in different places; the server is the one that
// knows logins.
bool OnServer(const DbConnection& db) { return dynamic_cast<const PgConnection*>(&db) != nullptr; }

int FromComment(const QString& comment) {
    static const QRegularExpression form(
        QStringLiteral("^TW Viewer spell library, version (\\d{1,9})$"));
    const QRegularExpressionMatch match = form.match(comment);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

}  // namespace

QString LibraryVersion::Named(DbConnection& db) {
    return OnServer(db) ? QStringLiteral("at ") + db.Where() : u'"' + db.Where() + u'"';
}

LibraryVersion::Found LibraryVersion::Look(DbConnection& db) {
    Found found;
    if (!OnServer(db)) {
        const std::unique_ptr<DbStatement> version =
            db.Prepare(QStringLiteral("PRAGMA user_version"));
        version->Step();
        found.version = int(version->ColumnInt64(0));
        return found;
    }
    // The catalogue answers whatever rights the login has on the tables.
    const std::unique_ptr<DbStatement> version = db.Prepare(QStringLiteral(
        "SELECT obj_description(c.oid, 'pg_class'), pg_has_role(c.relowner, 'USAGE'), "
        "pg_get_userbyid(c.relowner) FROM pg_class c WHERE c.oid = to_regclass(Cast(?1 As "
        "text))"));
    version->Bind(1, VersionTable(db));
    if (version->Step()) {
        found.version = FromComment(version->ColumnText(0));
        found.mayChange = version->ColumnText(1) == u"t";
        found.owner = version->ColumnText(2);
    }
    return found;
}

int LibraryVersion::Stored(DbConnection& db) { return Look(db).version; }

void LibraryVersion::RequireKnown(DbConnection& db) {
    const int stored = Stored(db);
    if (stored <= Current) return;
    throw DbError::Refused(TW_Error::InvalidPropertyValue,
                           QStringLiteral("The spell library %1 is of version %2, made by a newer "
                                          "TW Viewer; this one knows library versions up to %3. "
                                          "It was left unchanged: use it with the newer program.")
                               .arg(Named(db), QString::number(stored), QString::number(Current)));
}

void LibraryVersion::Store(DbConnection& db) {
    if (OnServer(db)) {
        db.Exec(
            (QStringLiteral("COMMENT ON TABLE ") + VersionTable(db) + QStringLiteral(" IS '%1%2'"))
                .arg(CommentPrefix)
                .arg(Current));
    } else {
        db.Exec(QStringLiteral("PRAGMA user_version = %1").arg(Current));
    }
}

void LibraryVersion::BringUpToDate(DbConnection& db) {
    const Found found = Look(db);
    if (found.version >= Current) return;
    if (found.mayChange) {
        Store(db);
        return;
    }
    WorkReport::Notice(QStringLiteral("The spell library %1 has no version stored with it yet, "
                                      "and the login \"%2\" may not store one; its owner stores "
                                      "it by running one import or \"tw-library upgrade\".")
                           .arg(Named(db), ServerRights::Login(db)));
}

int LibraryVersion::Upgrade(DbConnection& db) {
    try {
        // Asked before the writers' lock, which a login that may only read
        // cannot take: it is told who may upgrade, not how to import.
        RequireMayChange(db, Look(db));
        DbTransaction transaction(db);
        const Found found = Look(db);
        RequireMayChange(db, found);
        LookupIndex::Create(db);
        if (found.version < Current) Store(db);
        transaction.Commit();
        return found.version;
    } catch (const DbError& e) {
        throw e.Retold();
    }
}

void LibraryVersion::RequireMayChange(DbConnection& db, const Found& found) {
    if (found.mayChange) return;
    throw DbError::Refused(TW_Error::PermissionDenied,
                           QStringLiteral("Only the owner of the spell library %1 (the role "
                                          "\"%2\") can upgrade it; the login \"%3\" is not "
                                          "its owner.")
                               .arg(Named(db), found.owner, ServerRights::Login(db)));
}

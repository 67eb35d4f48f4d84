// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/LibraryVersion.h"

#include "library/engine/DbError.h"
#include "library/engine/DbStatement.h"
#include "library/engine/DbTransaction.h"
#include "library/engine/LibrarySchema.h"
#include "library/engine/LookupIndex.h"
#include "library/engine/PgConnection.h"
#include "library/engine/ServerRights.h"
#include "library/engine/TextIndex.h"
#include "model/TW_Error.h"

#include <QRegularExpression>

#include <iterator>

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

QByteArray LibraryVersion::StoredOnServer(const QByteArray& tableLiteral) {
    return "coalesce(substring(obj_description(to_regclass(" + tableLiteral +
           "), 'pg_class') from '^" + CommentPrefix.toUtf8() + "(\\d{1,9})$')::int, 0)";
}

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

namespace {

// The steps, each bringing a library to its version; upgrade runs them all in
// order. A step makes only what the library lacks, and may run ahead of
// Current where what it makes is safe for every program of the versions
// before: version 2's unique names index never refuses a name a program of
// version 1 adds (LookupIndex). Version 2 adds the text search index; a
// library of version 2 is written only by programs that take the writers'
// table lock, so the advisory lock of older programs is no longer taken there.
struct Step {
    int version;
    void (*make)(DbConnection& db, LibraryVersion::Upgraded& done);
};

void MakeLookupIndexes(DbConnection& db, LibraryVersion::Upgraded&) {
    LookupIndex::CreateMissing(db);
}

void MakeNamesUnique(DbConnection& db, LibraryVersion::Upgraded& done) {
    const LookupIndex::Uniqueness unique = LookupIndex::MakeUnique(db);
    done.namesMadeUnique = unique.madeNow;
    done.nameClashes = unique.clashes;
}

void MakeTextIndex(DbConnection& db, LibraryVersion::Upgraded& done) {
    done.textIndexMended = TextIndex::Create(db);
}

constexpr Step Steps[] = {
    {.version = 1, .make = MakeLookupIndexes},
    {.version = 2, .make = MakeNamesUnique},
    {.version = 2, .make = MakeTextIndex},
};
// Raising Current needs a step to reach it; only the step being prepared may
// go beyond.
static_assert(std::size(Steps) > 0 &&
              Steps[std::size(Steps) - 1].version >= LibraryVersion::Current &&
              Steps[std::size(Steps) - 1].version <= LibraryVersion::Current + 1);

}  // namespace

LibraryVersion::Upgraded LibraryVersion::Upgrade(DbConnection& db) {
    try {
        // Asked before the writers' lock, which a login that may only read
        // cannot take: it is told who may upgrade, not how to import.
        RequireMayChange(db, Look(db));
        DbTransaction transaction(db);
        const Found found = Look(db);
        RequireMayChange(db, found);
        Upgraded done;
        done.before = found.version;
        for (const Step& step : Steps) step.make(db, done);
        if (found.version < Current) Store(db);
        transaction.Commit();
        return done;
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

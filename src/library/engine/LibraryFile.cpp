// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/LibraryFile.h"

#include "library/engine/DbError.h"
#include "library/engine/DbStatement.h"
#include "library/engine/DbTransaction.h"
#include "library/engine/LibrarySchema.h"
#include "library/engine/LibraryVersion.h"
#include "library/engine/LookupIndex.h"
#include "library/engine/SqlCipherConnection.h"
#include "library/engine/TextIndex.h"
#include "model/SmallFile.h"
#include "model/TW_Error.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Marked noreturn, so each check that calls it ends there and needs no return or else branch after
// the call.
[[noreturn]] void Refuse(std::int32_t programNumber, const QString& description) {
    throw DbError::Refused(programNumber, description);
}

// Only turns separators into the platform's own; unlike LibraryEngine::Shown it strips nothing, as
// a file path carries no password.
QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

// A fixed list of 23 names, returned in the order written here.
QStringList LibraryFile::StandardSchools() {
    return {QStringLiteral("Abjuration"),
            QStringLiteral("Alteration"),
            QStringLiteral("Conjuration/Summoning"),
            QStringLiteral("Divination"),
            QStringLiteral("Enchantment/Charm"),
            QStringLiteral("Illusion/Phantasm"),
            QStringLiteral("Invocation/Evocation"),
            QStringLiteral("Necromancy"),
            QStringLiteral("All"),
            QStringLiteral("Animal"),
            QStringLiteral("Astral"),
            QStringLiteral("Charm"),
            QStringLiteral("Combat"),
            QStringLiteral("Creation"),
            QStringLiteral("Elemental"),
            QStringLiteral("Guardian"),
            QStringLiteral("Healing"),
            QStringLiteral("Necromantic"),
            QStringLiteral("Plant"),
            QStringLiteral("Protection"),
            QStringLiteral("Summoning"),
            QStringLiteral("Sun"),
            QStringLiteral("Weather")};
}

// Both Open and Create call this first, so neither touches a file before a password is known to be
// given.
void LibraryFile::RequirePassword(const LibraryAccess& library) {
    // An empty key would make the engine read and write the file unprotected.
    if (library.password.isEmpty()) {
        Refuse(TW_Error::InvalidPropertyValue,
               QStringLiteral("No library password is set: give Library/Password in "
                              "tw-viewer.conf, or TW_LIBRARY_PASSWORD."));
    }
}

// Applied after keying, since the engine reads nothing before that. A negative cache_size counts
// kibibytes rather than pages: -16384 asks for 16 MiB of cache.
void LibraryFile::Configure(SqlCipherConnection& db) {
    db.WaitWhenBusy();
    // Room for a large import's pages, so they are encrypted and written once.
    db.Exec(QStringLiteral("PRAGMA cache_size = -16384"));
}

// Makes missing parents first, through recursion on the absolute parent path, and stops at a
// folder that exists or at the root. For example, with /a present and /a/b/c asked for, it makes
// /a/b and then /a/b/c, each owner-only; folders that already exist keep their permissions.
void LibraryFile::MakePrivateFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (info.exists() || info.isRoot()) return;
    MakePrivateFolder(info.absolutePath());
    // Set again after making it: the umask may have taken bits away.
    constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // Either step failing refuses the whole call; folders already made further up are left in
    // place.
    if (!QDir().mkdir(folder, OwnerOnly) || !QFile::setPermissions(folder, OwnerOnly)) {
        Refuse(TW_Error::PathFileAccess,
               QStringLiteral("Cannot create the folder \"%1\".").arg(Shown(folder)));
    }
}

// Checks in a fixed order so each case gets its own message: a failed stat (which follows links),
// then a folder, then any other non-regular file, then read permission. Returning normally means
// the path is a readable regular file.
void LibraryFile::RequireLibraryFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        // Saved at once, because the lstat below may overwrite errno.
        const int error = errno;
        struct stat link {};
        // stat follows the link and reports ENOENT, while lstat finds the link itself: the link is
        // dangling.
        if (error == ENOENT && ::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
            Refuse(TW_Error::FileNotFound,
                   QStringLiteral("The spell library \"%1\" is a link to \"%2\", which does not "
                                  "exist.")
                       .arg(Shown(path), Shown(QFileInfo(path).symLinkTarget())));
        }
        // ENOTDIR means some part of the path before the last is a file, not a folder, so the
        // library does not exist either.
        if (error == ENOENT || error == ENOTDIR) {
            Refuse(TW_Error::FileNotFound,
                   QStringLiteral("The spell library \"%1\" does not exist. \"tw-library "
                                  "create\" makes a new library.")
                       .arg(Shown(path)));
        }
        if (error == ELOOP) {
            Refuse(TW_Error::PathFileAccess,
                   QStringLiteral("The spell library \"%1\" cannot be reached: its links lead "
                                  "round in a loop.")
                       .arg(Shown(path)));
        }
        // EACCES here means a folder on the way cannot be searched; any other errno is shown
        // through strerror.
        Refuse(error == EACCES ? TW_Error::PermissionDenied : TW_Error::PathFileAccess,
               QStringLiteral("The spell library \"%1\" cannot be reached: %2.")
                   .arg(Shown(path), QString::fromLocal8Bit(std::strerror(error))));
    }
    if (S_ISDIR(info.st_mode)) {
        Refuse(TW_Error::PathFileAccess,
               QStringLiteral("\"%1\" is a folder, not a spell library.").arg(Shown(path)));
    }
    // Devices, FIFOs and sockets land here, described in words by SmallFile.
    if (!S_ISREG(info.st_mode)) {
        Refuse(TW_Error::PathFileAccess,
               QStringLiteral("The spell library \"%1\" %2.")
                   .arg(Shown(path), SmallFile::KindOfSpecialFile(info.st_mode)));
    }
    // Only a clear EACCES is refused; any other failure of access is left for the engine's own
    // open to report.
    if (::access(name.constData(), R_OK) != 0 && errno == EACCES) {
        Refuse(TW_Error::PermissionDenied,
               QStringLiteral("The spell library \"%1\" cannot be read: %2 (its permissions "
                              "do not let you read it).")
                   .arg(Shown(path), QString::fromLocal8Bit(std::strerror(EACCES))));
    }
}

// Names the file by its first 32 bytes before it trusts the engine's code; if the file cannot be
// opened, head stays empty and only the code and message decide.
QString LibraryFile::DescribeUnreadable(const QString& path, int code, const QString& message) {
    QFile file(path);
    QByteArray head;
    if (file.open(QIODevice::ReadOnly)) head = file.read(32);
    // The 16-byte literal includes the trailing NUL, so only the full header of an unencrypted
    // SQLite file matches.
    if (head.startsWith(QByteArrayLiteral("SQLite format 3\0"))) {
        return QStringLiteral(
                   "\"%1\" is an unprotected SQLite database, not a password-protected "
                   "spell library. It was left unchanged.")
            .arg(Shown(path));
    }
    // Access files carry their signature at offset 4: 15 bytes, such as "Standard Jet DB".
    const QByteArray jet = head.mid(4, 15);
    if (jet == "Standard Jet DB" || jet == "Standard ACE DB") {
        return QStringLiteral(
                   "\"%1\" is a Microsoft Access database, not a spell library of "
                   "this program; create one with \"tw-library create\" and import "
                   "the spells again. The file was left unchanged.")
            .arg(Shown(path));
    }
    if (code == SQLITE_NOTADB) {
        // To the engine a wrong key and a file that is no library look alike.
        return QStringLiteral(
                   "The spell library \"%1\" cannot be read: either the library "
                   "password does not fit, or the file is not a spell library (or "
                   "is damaged). It was left unchanged.")
            .arg(Shown(path));
    }
    if (code == SQLITE_CORRUPT) {
        return QStringLiteral("The spell library \"%1\" is damaged (%2). It was left unchanged.")
            .arg(Shown(path), message);
    }
    // Any other code keeps the engine's own message after the path.
    return QStringLiteral("The spell library \"%1\" cannot be opened: %2")
        .arg(Shown(path), message);
}

// For example, with 4096-byte pages a file of 8200 bytes leaves 8200 % 4096 = 8, and it is
// refused. The page > 0 guard keeps a zero page size from dividing.
void LibraryFile::RequireWholePages(SqlCipherConnection& db, const QString& path) {
    // A library is a whole number of pages. A file cut inside its last page
    // opens, and the engine would only notice when it reads that page, perhaps
    // after an import has written to the file. Measured after the first read,
    // which has rolled back what a killed writer left.
    const std::unique_ptr<DbStatement> pageSize = db.Prepare(QStringLiteral("PRAGMA page_size"));
    pageSize->Step();
    const qint64 page = pageSize->ColumnInt64(0);
    const qint64 size = QFileInfo(path).size();
    if (page > 0 && size % page != 0) {
        throw DbError::Told(
            SQLITE_CORRUPT,
            QStringLiteral("The spell library \"%1\" is damaged (it ends part way through a "
                           "page, as a file cut short does). It was left unchanged.")
                .arg(Shown(path)));
    }
}

// Refusals made before the try reach the caller as they are; only failures raised from keying
// onward pass through DescribeUnreadable.
std::unique_ptr<SqlCipherConnection> LibraryFile::Open(const LibraryAccess& library) {
    RequirePassword(library);
    const QString& path = library.path;
    RequireLibraryFile(path);
    // The engine would take an empty file for a new database and write one into it.
    if (QFileInfo(path).size() == 0) {
        throw DbError::Told(
            SQLITE_NOTADB,
            QStringLiteral("\"%1\" is an empty file, not a spell library. It was left unchanged.")
                .arg(Shown(path)));
    }
    try {
        auto db =
            std::make_unique<SqlCipherConnection>(path, SqlCipherConnection::Mode::ExistingFile);
        db->Key(library.password);
        // The first read after keying tells whether the key fits.
        db->Prepare(QStringLiteral("SELECT count(*) FROM sqlite_master"))->Step();
        RequireWholePages(*db, path);
        Configure(*db);
        return db;
    } catch (const DbError& e) {
        // Retold leaves an error that is told already as it is, such as RequireWholePages' own; an
        // engine failure gets DescribeUnreadable's words and keeps its code.
        throw e.Retold(DescribeUnreadable(path, e.Code(), e.Message()));
    }
}

// Order matters: refuse an existing path, make the folders, claim the name with an empty
// owner-only file, and only then let the engine build the library inside one transaction.
void LibraryFile::Create(const LibraryAccess& library, const QStringList& schools) {
    RequirePassword(library);
    const QString& path = library.path;
    if (QFileInfo::exists(path)) {
        Refuse(TW_Error::PathFileAccess,
               QStringLiteral("\"%1\" already exists; a new library is never made over an "
                              "existing file.")
                   .arg(Shown(path)));
    }
    // A library named in the user's data folder may be the first thing there.
    MakePrivateFolder(QFileInfo(path).absolutePath());
    // Claiming the name first means a file that appears meanwhile is not touched.
    // The engine gives its journal the library's permissions.
    constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
    QFile claim(path);
    // NewOnly makes the open fail if the name exists by now, so a file made between the exists
    // check and here is never written to.
    if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly) ||
        !claim.setPermissions(OwnerOnly)) {
        const QString problem = claim.errorString();
        // Only a file this call opened is removed; when the open itself failed, nothing of ours is
        // there.
        if (claim.isOpen()) QFile::remove(path);
        Refuse(TW_Error::PathFileAccess,
               QStringLiteral("Cannot create \"%1\": %2").arg(Shown(path), problem));
    }
    // Closed before the engine opens it; the engine takes the empty file for a new database.
    claim.close();
    try {
        SqlCipherConnection db(path, SqlCipherConnection::Mode::ExistingFile);
        db.Key(library.password);
        Configure(db);
        // Declared after db, so on a throw it is destroyed first and rolls back while the
        // connection is still open.
        DbTransaction transaction(db);
        db.Exec(LibrarySchema::CreateStatements(db, QStringLiteral("TEXT")));
        LookupIndex::Create(db);
        TextIndex::Create(db);
        LibrarySchema::AddSchools(db, schools);
        LibraryVersion::Store(db);
        transaction.Commit();
    } catch (const DbError& e) {
        // The library and its rollback journal are both removed, so a failed create leaves no
        // partial library behind.
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
        // A new told error keeps the engine's code and puts the path before the original message.
        throw DbError::Told(e.Code(), QStringLiteral("Cannot create the spell library \"%1\": %2")
                                          .arg(Shown(path), e.Message()));
    }
}
